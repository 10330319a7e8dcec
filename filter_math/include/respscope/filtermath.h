// Umbrella header of the filter math library.
// For a tour of how these functions fit together, read the design tool's chain,
// tools/design/design_chain.cpp (prototype, transform, bilinear, zeros, numerators, sections).
#pragma once
#include "respscope/bilinear.h"
#include "respscope/numerators.h"
#include "respscope/poly.h"
#include "respscope/prototypes.h"
#include "respscope/sos.h"
#include "respscope/ss2zpk.h"
#include "respscope/statespace.h"
#include "respscope/transforms.h"
#include "respscope/tzero.h"
#include "respscope/zpk.h"

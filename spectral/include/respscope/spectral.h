// Umbrella header of the spectral utility library.
#pragma once
#include "respscope/complex.h"
#include "respscope/fht.h"
#include "respscope/window.h"

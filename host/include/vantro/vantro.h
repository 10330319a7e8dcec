// Umbrella header of the host framework library.
#pragma once
#include "vantro/atom.h"
#include "vantro/dictionary.h"
#include "vantro/memory.h"
#include "vantro/object.h"
#include "vantro/symbol.h"

// Shell of the bilinear transform (core/transforms.cpp): the shape check and the record read
// and written back.
#include "respscope/bilinear.h"

#include "transforms.h"
#include "records.h"

using namespace respscope::filtermath;

void filtermath_bilinear(_statespace *ss, double fs) {
    if (statespace_states(ss) < 0) {
        return;
    }
    StateSpace system = read_states(ss);
    if (bilinear(system, fs)) {
        write_states(system, ss);
    }
}

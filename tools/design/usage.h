// respscope-design's --help text: the options of every family and design method.
#pragma once

namespace respscope::design {

const char *usage_text();

} // namespace respscope::design

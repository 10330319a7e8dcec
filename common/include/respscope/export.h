// Export macro of the respscope libraries: marks what the module exports by name.
#pragma once

#if defined(_WIN32)
#define RESPSCOPE_API __declspec(dllexport)
#else
#define RESPSCOPE_API __attribute__((visibility("default")))
#endif

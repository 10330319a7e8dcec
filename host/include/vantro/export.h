// Export macro of the host framework library (vantro_api).
#pragma once

#if defined(_WIN32)
#define VANTRO_API __declspec(dllexport)
#else
#define VANTRO_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define VANTRO_BEGIN_DECLS extern "C" {
#define VANTRO_END_DECLS }
#else
#define VANTRO_BEGIN_DECLS
#define VANTRO_END_DECLS
#endif

// The host console: one line per call, to a sink that defaults to stderr.
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "internal.h"
#include "vantro/host.h"
#include "vantro/object.h"

namespace {

// Formats host messages and passes each as one line to a replaceable sink, stderr by default.
// object_error and console_printf both end in vantro_console_post, which reads the sink and its
// context under a lock.
void stderr_sink(void *, const char *line) {
    std::fprintf(stderr, "%s\n", line);
}

std::mutex g_console_lock;
t_console_sink g_sink = stderr_sink;
void *g_sink_ctx = nullptr;

// Lines longer than this are cut; console lines are short messages.
constexpr size_t kLineMax = 1024;

} // namespace

// A null sink restores stderr and drops ctx with it.
void vantro_console_set_sink(t_console_sink sink, void *ctx) {
    std::lock_guard<std::mutex> guard(g_console_lock);
    g_sink = sink ? sink : stderr_sink;
    g_sink_ctx = sink ? ctx : nullptr;
}

void vantro_console_post(const char *line) {
    t_console_sink sink;
    void *ctx;
    {
        std::lock_guard<std::mutex> guard(g_console_lock);
        sink = g_sink;
        ctx = g_sink_ctx;
    }
    // Called after unlocking, so a sink may post or change the sink itself without deadlock.
    sink(ctx, line ? line : "");
}

namespace vantro_internal {

void console_printf(const char *fmt, ...) {
    char line[kLineMax];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    vantro_console_post(line);
}

} // namespace vantro_internal

// The name prefix uses up line space: a 10-letter class name leaves 1011 characters of text.
void object_error(t_object *x, const char *fmt, ...) {
    char text[kLineMax] = {0};
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
    }
    if (x && x->cls)
        vantro_internal::console_printf("%s: %s", class_name(x->cls)->name, text);
    else
        vantro_console_post(text);
}

// libwmf and libemf2svg, opened when the first metafile is drawn.
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include "platform/posix/LazyLibrary.h"

namespace {
// Each library has its own object and opens at the first call of one of its own functions, so
// drawing through libwmf alone does not load libemf2svg.
kolvex::LazyLibrary wmf("libwmf-0.2.so.7");
kolvex::LazyLibrary emf("libemf2svg.so.1");
}  // namespace

// Each entry's name is also the symbol looked up, and its parameters must agree with the header's
// declaration. The address is kept in a function-local static, so the lookup runs once per
// function. If it throws, the static stays unset and the next call tries again, but a library that
// failed to open is not reopened: the same KolvexError text comes back. Callers must therefore
// expect an exception from these C functions.
KOLVEX_LAZY_FUNCTION(wmf, wmf_error_t, wmf_api_create,
                     (wmfAPI * *api, unsigned long flags, wmfAPI_Options* options),
                     (api, flags, options))
KOLVEX_LAZY_FUNCTION(wmf, wmf_error_t, wmf_api_destroy, (wmfAPI * api), (api))
KOLVEX_LAZY_FUNCTION(wmf, wmf_error_t, wmf_display_size,
                     (wmfAPI * api, unsigned int* width, unsigned int* height, double x, double y),
                     (api, width, height, x, y))
KOLVEX_LAZY_FUNCTION(wmf, wmf_error_t, wmf_mem_close, (wmfAPI * api), (api))
KOLVEX_LAZY_FUNCTION(wmf, wmf_error_t, wmf_mem_open,
                     (wmfAPI * api, unsigned char* bytes, long size), (api, bytes, size))
KOLVEX_LAZY_FUNCTION(wmf, wmf_error_t, wmf_play,
                     (wmfAPI * api, unsigned long flags, wmfD_Rect* box), (api, flags, box))
KOLVEX_LAZY_FUNCTION(wmf, wmf_error_t, wmf_scan,
                     (wmfAPI * api, unsigned long flags, wmfD_Rect* box), (api, flags, box))
KOLVEX_LAZY_FUNCTION(wmf, wmfStream*, wmf_stream_create, (wmfAPI * api, FILE* file), (api, file))
KOLVEX_LAZY_FUNCTION(wmf, void, wmf_stream_destroy,
                     (wmfAPI * api, wmfStream* stream, char** text, unsigned long* length),
                     (api, stream, text, length))
KOLVEX_LAZY_FUNCTION(wmf, void, wmf_svg_function, (wmfAPI * api), (api))
KOLVEX_LAZY_FUNCTION(emf, int, emf2svg,
                     (char* contents, size_t length, char** out, size_t* outLength,
                      generatorOptions* options),
                     (contents, length, out, outLength, options))

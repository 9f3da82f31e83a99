// CUPS, opened when the first printer is listed or the first job printed.
#include <cups/cups.h>

#include "platform/posix/LazyLibrary.h"

namespace {
// The one library object that the entries below all name, so they share a single libcups. With
// constinit the build fails unless the object can be initialised at compile time; it is therefore
// ready before any constructor of a global runs, whatever the order of the source files. The name
// carries the ABI number 2, as the runtime library does, so the unversioned link from a
// development package is not needed. The signatures below have to match that ABI.
constinit kolvex::LazyLibrary cups("libcups.so.2");
}

// Each entry gives the library, the return type, the function's name, its parameter list and the
// same parameters again as call arguments. Both lists stand in parentheses so that their commas do
// not split them into further macro arguments; a function without parameters has (void) and ().
// The arguments must repeat the parameters in the same order: width and length of pwgMediaForSize
// are both int, so swapping them would still compile but look up the wrong sheet. Types are to be
// copied from cups.h exactly, const and pointer levels included. The entries are sorted by name.
KOLVEX_LAZY_FUNCTION(cups, int, cupsAddOption,
                     (const char* name, const char* value, int n, cups_option_t** options),
                     (name, value, n, options))
KOLVEX_LAZY_FUNCTION(cups, ipp_status_t, cupsCancelDestJob,
                     (http_t * http, cups_dest_t* dest, int id), (http, dest, id))
KOLVEX_LAZY_FUNCTION(cups, cups_dinfo_t*, cupsCopyDestInfo, (http_t * http, cups_dest_t* dest),
                     (http, dest))
KOLVEX_LAZY_FUNCTION(cups, ipp_status_t, cupsCreateDestJob,
                     (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, int* id,
                      const char* title, int n, cups_option_t* options),
                     (http, dest, info, id, title, n, options))
KOLVEX_LAZY_FUNCTION(cups, http_encryption_t, cupsEncryption, (void), ())
KOLVEX_LAZY_FUNCTION(cups, ipp_attribute_t*, cupsFindDestDefault,
                     (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, const char* option),
                     (http, dest, info, option))
KOLVEX_LAZY_FUNCTION(cups, ipp_status_t, cupsFinishDestDocument,
                     (http_t * http, cups_dest_t* dest, cups_dinfo_t* info), (http, dest, info))
KOLVEX_LAZY_FUNCTION(cups, void, cupsFreeDestInfo, (cups_dinfo_t * info), (info))
KOLVEX_LAZY_FUNCTION(cups, void, cupsFreeDests, (int n, cups_dest_t* dests), (n, dests))
KOLVEX_LAZY_FUNCTION(cups, void, cupsFreeJobs, (int n, cups_job_t* jobs), (n, jobs))
KOLVEX_LAZY_FUNCTION(cups, void, cupsFreeOptions, (int n, cups_option_t* options), (n, options))
KOLVEX_LAZY_FUNCTION(cups, const char*, cupsGetDefault2, (http_t * http), (http))
KOLVEX_LAZY_FUNCTION(cups, cups_dest_t*, cupsGetDest,
                     (const char* name, const char* instance, int n, cups_dest_t* dests),
                     (name, instance, n, dests))
KOLVEX_LAZY_FUNCTION(cups, int, cupsGetDests2, (http_t * http, cups_dest_t** dests), (http, dests))
KOLVEX_LAZY_FUNCTION(cups, int, cupsGetJobs2,
                     (http_t * http, cups_job_t** jobs, const char* name, int mine, int which),
                     (http, jobs, name, mine, which))
KOLVEX_LAZY_FUNCTION(cups, cups_dest_t*, cupsGetNamedDest,
                     (http_t * http, const char* name, const char* instance),
                     (http, name, instance))
KOLVEX_LAZY_FUNCTION(cups, const char*, cupsGetOption,
                     (const char* name, int n, cups_option_t* options), (name, n, options))
KOLVEX_LAZY_FUNCTION(cups, ipp_status_t, cupsLastError, (void), ())
KOLVEX_LAZY_FUNCTION(cups, const char*, cupsLastErrorString, (void), ())
KOLVEX_LAZY_FUNCTION(cups, const char*, cupsServer, (void), ())
KOLVEX_LAZY_FUNCTION(cups, http_status_t, cupsStartDestDocument,
                     (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, int id,
                      const char* name, const char* format, int n, cups_option_t* options,
                      int last),
                     (http, dest, info, id, name, format, n, options, last))
KOLVEX_LAZY_FUNCTION(cups, http_status_t, cupsWriteRequestData,
                     (http_t * http, const char* buffer, size_t length), (http, buffer, length))
KOLVEX_LAZY_FUNCTION(cups, void, httpClose, (http_t * http), (http))
KOLVEX_LAZY_FUNCTION(cups, http_t*, httpConnect2,
                     (const char* host, int port, http_addrlist_t* addresses, int family,
                      http_encryption_t encryption, int blocking, int msec, int* cancel),
                     (host, port, addresses, family, encryption, blocking, msec, cancel))
KOLVEX_LAZY_FUNCTION(cups, void, httpSetTimeout,
                     (http_t * http, double timeout, http_timeout_cb_t cb, void* data),
                     (http, timeout, cb, data))
KOLVEX_LAZY_FUNCTION(cups, ipp_attribute_t*, ippFindAttribute,
                     (ipp_t * ipp, const char* name, ipp_tag_t tag), (ipp, name, tag))
KOLVEX_LAZY_FUNCTION(cups, ipp_t*, ippGetCollection, (ipp_attribute_t * attribute, int element),
                     (attribute, element))
KOLVEX_LAZY_FUNCTION(cups, int, ippGetInteger, (ipp_attribute_t * attribute, int element),
                     (attribute, element))
KOLVEX_LAZY_FUNCTION(cups, int, ippGetResolution,
                     (ipp_attribute_t * attribute, int element, int* yres, ipp_res_t* units),
                     (attribute, element, yres, units))
KOLVEX_LAZY_FUNCTION(cups, const char*, ippGetString,
                     (ipp_attribute_t * attribute, int element, const char** language),
                     (attribute, element, language))
KOLVEX_LAZY_FUNCTION(cups, ipp_tag_t, ippGetValueTag, (ipp_attribute_t * attribute), (attribute))
KOLVEX_LAZY_FUNCTION(cups, int, ippPort, (void), ())
KOLVEX_LAZY_FUNCTION(cups, pwg_media_t*, pwgMediaForLegacy, (const char* name), (name))
KOLVEX_LAZY_FUNCTION(cups, pwg_media_t*, pwgMediaForPPD, (const char* name), (name))
KOLVEX_LAZY_FUNCTION(cups, pwg_media_t*, pwgMediaForPWG, (const char* name), (name))
KOLVEX_LAZY_FUNCTION(cups, pwg_media_t*, pwgMediaForSize, (int width, int length), (width, length))

#include "platform/posix/CupsPrintJobSubmit.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "engine/KolvexError.h"
#include "engine/PrinterNotReady.h"
#include "platform/posix/CupsConnection.h"
#include "platform/posix/CupsPrintJobMedia.h"
#include "platform/posix/CupsQueueState.h"

namespace kolvex {
namespace {

// Longer than a listing's, for all the job's requests: the server answers
// the end of a document only once it has stored all of it.
constexpr double kJobSilenceSeconds = 5.0;
constexpr std::size_t kChunkBytes = 64 * 1024;

std::string CupsReason() {
  const char* reason = cupsLastErrorString();
  return std::string(" (") + (reason && *reason ? reason : "sin detalle") + ")";
}

// A server that drops the connection while the document goes out must not
// end the host's process with SIGPIPE: the signal is held back on this
// thread for the length of the job, and one that arrived is discarded.
class SigpipeHeldBack {
 public:
  SigpipeHeldBack() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
  }
  ~SigpipeHeldBack() {
    if (!blocked_) return;
    if (!wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeldBack(const SigpipeHeldBack&) = delete;
  SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

 private:
  sigset_t pipe_, old_;
  bool wasPending_ = false;
  bool blocked_ = false;
};

struct DestinationInfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
class JobOptions {
 public:
  JobOptions() = default;
  ~JobOptions() { cupsFreeOptions(count_, options_); }
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;

  // A later value of a name replaces the earlier one.
  void Set(const char* name, const std::string& value) {
    count_ = cupsAddOption(name, value.c_str(), count_, &options_);
  }
  int Count() const { return count_; }
  cups_option_t* Options() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// The document's bytes a chunk at a time, from its file or its memory.
class DocumentReader {
 public:
  explicit DocumentReader(const JobDocument& document) : document_(document) {
    if (document.Path.empty()) return;
    fd_ = ::open(document.Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
      throw KolvexError("ERROR: No se puede leer el documento para imprimir " + document.Path +
                        " (" + std::strerror(errno) + ")");
  }
  ~DocumentReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // Bytes read into the buffer; 0 at the end; throws on a read error.
  std::size_t Read(char* buffer, std::size_t size) {
    if (fd_ < 0) {
      const std::size_t n = std::min(size, document_.Bytes.size() - offset_);
      std::memcpy(buffer, document_.Bytes.data() + offset_, n);
      offset_ += n;
      return n;
    }
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR)
        throw KolvexError(std::string("ERROR: No se puede leer el documento para imprimir (") +
                          std::strerror(errno) + ")");
    }
  }

 private:
  const JobDocument& document_;
  int fd_ = -1;
  std::size_t offset_ = 0;
};

bool IsRawQueue(const cups_dest_t& dest) {
  const char* model = cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
  return !model || !*model || strcasecmp(model, "Local Raw Printer") == 0;
}

// "name" or "name/instance", as the printer list writes them.
PrinterReached Reached(const cups_dest_t& dest) {
  std::string name = dest.name;
  if (dest.instance && *dest.instance) name += std::string("/") + dest.instance;
  return {name, !IsRawQueue(dest)};
}

// "name" or "name/instance", as the printer list writes them; empty: the
// server's default.
const cups_dest_t* FindDestination(const CupsDestinations& dests, const std::string& printer) {
  if (printer.empty()) return dests.DefaultIndex() >= 0 ? &dests[dests.DefaultIndex()] : nullptr;
  const std::size_t slash = printer.find('/');
  const std::string name = printer.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : printer.substr(slash + 1);
  for (int i = 0; i < dests.size(); ++i)
    if (strcasecmp(dests[i].name, name.c_str()) == 0 &&
        strcasecmp(dests[i].instance ? dests[i].instance : "", instance.c_str()) == 0)
      return &dests[i];
  return nullptr;
}

std::string Shown(const std::string& printer) {
  return printer.empty() ? "predeterminada" : printer;
}

// One job under way: cancelled unless it was completed.
class JobUnderWay {
 public:
  JobUnderWay(http_t* http, cups_dest_t* dest, int id) : http_(http), dest_(dest), id_(id) {}
  ~JobUnderWay() {
    if (!done_) cupsCancelDestJob(http_, dest_, id_);
  }
  JobUnderWay(const JobUnderWay&) = delete;
  JobUnderWay& operator=(const JobUnderWay&) = delete;
  void Done() { done_ = true; }

 private:
  http_t* http_;
  cups_dest_t* dest_;
  int id_;
  bool done_ = false;
};

// "203dpi", "300x600dpi" or "118dpcm": dots per inch across; 0 for anything else.
double ResolutionOfOption(const char* value) {
  if (!value) return 0;
  const std::string_view text(value);
  double across = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), across);
  if (error != std::errc() || !(across > 0 && across <= 100000)) return 0;
  std::string_view rest = text.substr(static_cast<std::size_t>(end - text.data()));
  if (const std::size_t x = rest.find('x'); x != std::string_view::npos) {
    const std::size_t unit = rest.find_first_not_of("0123456789", x + 1);
    rest = unit == std::string_view::npos ? std::string_view() : rest.substr(unit);
  }
  if (rest == "dpi") return across;
  if (rest == "dpcm") return across * 2.54;
  return 0;
}

}  // namespace

QueueFacts AskQueue(const std::string& printer) {
  QueueFacts facts;
  const CupsConnection cups;
  if (!cups) return facts;
  const CupsDestinations dests(cups);
  if (cups.GaveUp()) {
    facts.Failure = CupsServerSilent();
    return facts;
  }
  auto* dest = const_cast<cups_dest_t*>(FindDestination(dests, printer));
  if (!dest) return facts;
  facts.Found = true;
  facts.Queue = Reached(*dest);
  // What the job will be given, as SubmitPdfJob passes the destination's options.
  for (const char* name : {"printer-resolution", "Resolution"})
    if (const double dpi =
            ResolutionOfOption(cupsGetOption(name, dest->num_options, dest->options))) {
      facts.DotsPerInch = dpi;
      return facts;
    }
  std::unique_ptr<cups_dinfo_t, DestinationInfoFree> info(cupsCopyDestInfo(cups.get(), dest));
  if (cups.GaveUp()) facts.Failure = CupsServerSilent();
  if (!info) return facts;
  ipp_attribute_t* resolution =
      cupsFindDestDefault(cups.get(), dest, info.get(), "printer-resolution");
  if (!resolution || ippGetValueTag(resolution) != IPP_TAG_RESOLUTION) return facts;
  int down = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  const int across = ippGetResolution(resolution, 0, &down, &units);
  if (across > 0) facts.DotsPerInch = units == IPP_RES_PER_CM ? across * 2.54 : across;
  return facts;
}

double PrinterDotsPerInch(const std::string& printer) { return AskQueue(printer).DotsPerInch; }

void SubmitJob(const PrintJobSettings& settings, const JobDocumentFor& makeDocument) {
  const std::string media = PwgMediaName(settings.PaperWidthMM, settings.PaperLengthMM);
  SigpipeHeldBack sigpipe;
  const std::string printer = Shown(settings.Printer);

  CupsConnection cups;
  if (!cups)
    throw KolvexError("ERROR: No se puede conectar con el servidor de impresion " +
                      CupsServerShown() + CupsReason());
  http_t* http = cups.get();

  // The whole list rather than cupsGetNamedDest, which looks for a name it
  // does not find on connections of its own, without our time limits. It
  // also brings the user's instances and their options.
  const CupsDestinations dests(cups);
  if (cups.GaveUp()) throw KolvexError(CupsServerSilent());
  if (dests.size() == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
    throw KolvexError(CupsServerSilent() + CupsReason());
  // The API takes the destination as writable but only reads it.
  auto* dest = const_cast<cups_dest_t*>(FindDestination(dests, settings.Printer));
  if (!dest) {
    if (settings.Printer.empty()) throw KolvexError("ERROR: No hay impresora predeterminada");
    throw KolvexError("ERROR: La impresora " + printer + " no existe en el servidor de impresion " +
                      CupsServerShown());
  }
  // Said before the document is made, so that a strict print refuses it.
  WarnPrinterNotReady(Reached(*dest).Name, QueueHeldBy(*dest));
  // The listing keeps the connection's short limits: a silent server is
  // found out there. The job's requests may take longer.
  cups.AllowSilence(kJobSilenceSeconds);
  std::unique_ptr<cups_dinfo_t, DestinationInfoFree> info(cupsCopyDestInfo(http, dest));
  if (cups.GaveUp()) throw KolvexError(CupsServerSilent());
  if (!info)
    throw KolvexError("ERROR: No se puede consultar la impresora " + printer + CupsReason());

  const JobDocument document = makeDocument(Reached(*dest));
  DocumentReader file(document);
  const bool pdf = std::strcmp(document.Format, CUPS_FORMAT_PDF) == 0;

  // The destination's own options (an instance's, the user's defaults) first,
  // as lp does; what the report asks for overrides them.
  JobOptions options;
  for (int i = 0; i < dest->num_options; ++i)
    options.Set(dest->options[i].name, dest->options[i].value);
  options.Set(CUPS_COPIES, std::to_string(settings.Copies > 0 ? settings.Copies : 1));
  if (pdf) options.Set(CUPS_MEDIA, media);  // raw bytes carry their own paper

  int jobId = 0;
  const ipp_status_t created = cupsCreateDestJob(
      http, dest, info.get(), &jobId, settings.Title.c_str(), options.Count(), options.Options());
  if (created > IPP_STATUS_OK_CONFLICTING || jobId <= 0)
    throw KolvexError("ERROR: La impresora " + printer + " no acepto el trabajo" + CupsReason());
  JobUnderWay job(http, dest, jobId);

  const std::string sendError = "ERROR: No se pudo enviar el trabajo a la impresora " + printer;
  if (cupsStartDestDocument(http, dest, info.get(), jobId, settings.Title.c_str(), document.Format,
                            0, nullptr, 1) != HTTP_STATUS_CONTINUE)
    throw KolvexError(sendError + CupsReason());
  auto buffer = std::make_unique<char[]>(kChunkBytes);
  while (const std::size_t n = file.Read(buffer.get(), kChunkBytes)) {
    if (cupsWriteRequestData(http, buffer.get(), n) != HTTP_STATUS_CONTINUE) {
      cupsFinishDestDocument(http, dest, info.get());  // reads the server's reason
      throw KolvexError(sendError + CupsReason());
    }
  }
  if (cupsFinishDestDocument(http, dest, info.get()) > IPP_STATUS_OK_CONFLICTING)
    throw KolvexError(sendError + CupsReason());
  job.Done();
}

void SubmitPdfJob(const PrintJobSettings& settings, const std::string& pdfPath) {
  SubmitJob(settings, [&pdfPath](const PrinterReached&) {
    JobDocument document;
    document.Path = pdfPath;
    return document;
  });
}

}  // namespace kolvex

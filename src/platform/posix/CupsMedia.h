#pragma once
#include <optional>
#include <string_view>

#include "platform/SystemSettings.h"

namespace kolvex {

// A standard paper of the engine when the size is one (within a millimetre,
// portrait), else Custom with the size.
DefaultPaper PaperOfSize(double widthMM, double lengthMM);

// The paper that a CUPS media value names: a PWG name ("iso_a4_210x297mm",
// "custom_80x200mm_80x200mm") or a PPD one ("A4", "Letter"); in a list
// ("A4,Tray1") the first name with a size counts. None when nothing has one.
std::optional<DefaultPaper> PaperOfMedia(std::string_view media);

// The default media of the server's default destination (the first one when
// none is the default), asked now; none when there is no server or printer.
std::optional<DefaultPaper> ReadDefaultPrinterPaper();

}  // namespace kolvex

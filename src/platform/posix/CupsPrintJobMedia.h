#pragma once
#include <string>

namespace kolvex {

// The PWG media name that asks CUPS for a paper of this size: a standard
// paper's own name ("iso_a4_210x297mm", "na_letter_8.5x11in"), else a
// self-describing custom one ("custom_80x200mm_80x200mm"), which PPD queues
// take as their custom page size. Throws KolvexError for a size of nothing.
std::string PwgMediaName(double widthMM, double lengthMM);

}  // namespace kolvex

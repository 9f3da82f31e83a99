/*
 * Splits the bytes of a definition into tokens. Refill loads blocks, Advance moves one byte into
 * the lookahead and counts lines and columns, LeaToken builds a raw token, and SigToken adds
 * comment skipping and the detection of decimal commas. Skip, Note and Fail report on the current
 * token or on a saved place. The end is sticky: once the lookahead is kNone, each further token is
 * empty and AtEnd holds.
 */
#include "parser/ReaderState.h"

#include <limits>
#include <utility>

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr int kCtrlZ = 26;

bool IsWhiteSpace(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool IsSeparator(int c) {
  switch (c) {
    case '"':
    case '#':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case ';':
    case '=':
    case '|':
      return true;
    default:
      return false;
  }
}

// Places saturate rather than overflow on absurdly long files.
void Count(int& n) {
  if (n < std::numeric_limits<int>::max()) ++n;
}

char Upper(int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

bool OpensLineComment(const std::string& token) {
  return token == "REM" || token == "--" || token == "#";
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

bool IsNumberText(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c) && c != '.') return false;
  return true;
}

}  // namespace

ReaderState::ReaderState(ReadFunction read, const ReadOptions& options)
    : read_(std::move(read)), notes_(options.notes), maxNotes_(options.maxNotes) {
  token_.reserve(kMaxToken);
}

// Marked exhausted from the start, so Refill never calls the empty read function.
ReaderState::ReaderState(std::string_view text, const ReadOptions& options)
    : buffer_(text), exhausted_(true), notes_(options.notes), maxNotes_(options.maxNotes) {
  token_.reserve(kMaxToken);
}

bool ReaderState::Refill() {
  if (exhausted_ || !read_) {
    exhausted_ = true;
    return false;
  }
  buffer_.resize(kBlockSize);
  std::size_t n = 0;
  try {
    n = read_(buffer_.data(), buffer_.size());
  } catch (const KolvexError& e) {
    // The end state is set before Fail throws, so a later Advance finds no stale bytes and does
    // not read again.
    exhausted_ = true;
    buffer_.clear();
    Fail(ReadNote::ReadError, e.what());
  }
  buffer_.resize(n < kBlockSize ? n : kBlockSize);
  pos_ = 0;
  if (buffer_.empty()) exhausted_ = true;
  return !buffer_.empty();
}

void ReaderState::Advance() {
  // The lookahead starts as a blank, not kNone, so the first LeaToken skips it and thereby loads
  // the first byte.
  if (lookahead_ == kNone) return;
  const int previous = lookahead_;
  if (pos_ >= buffer_.size() && !Refill()) {
    lookahead_ = kNone;
    return;
  }
  // The cast keeps bytes above 127 positive; as a signed char, byte 255 would be -1 and pass for
  // kNone.
  const int c = static_cast<unsigned char>(buffer_[pos_++]);
  if (c == kCtrlZ) {
    // Nothing after it is read: drop the rest of the block and stop reading.
    buffer_.clear();
    pos_ = 0;
    exhausted_ = true;
    lookahead_ = kNone;
    return;
  }
  // CR LF, LF and CR alone each end a line.
  if (previous == '\n' || (previous == '\r' && c != '\n')) {
    // A line break is counted when the character after it arrives, so the break still belongs to
    // the line it ends. In CR LF the LF only adds a column, and the character after it starts the
    // new line.
    Count(line_);
    column_ = 1;
  } else {
    Count(column_);
  }
  lookahead_ = c;
}

void ReaderState::LeaToken() {
  token_.clear();
  while (IsWhiteSpace(lookahead_)) Advance();
  tokenLine_ = line_;
  // The column is still 0 when the input is empty, since no byte was ever counted.
  tokenColumn_ = column_ < 1 ? 1 : column_;
  if (lookahead_ == kNone) {
    atEnd_ = true;
    return;
  }
  if (IsSeparator(lookahead_)) {
    const char first = static_cast<char>(lookahead_);
    token_.push_back(first);
    Advance();
    if ((first == '/' && lookahead_ == '*') || (first == '-' && lookahead_ == '-') ||
        (first == '*' && lookahead_ == '/')) {
      token_.push_back(static_cast<char>(lookahead_));
      Advance();
    } else if (first == '"' || first == '\'') {
      token_.clear();
      ReadQuotedText(first);
    }
    return;
  }
  do {
    // Characters past kMaxToken are read but dropped, so an overlong word is still one token. Only
    // a to z are capitalised.
    if (token_.size() < kMaxToken) token_.push_back(Upper(lookahead_));
    Advance();
  } while (lookahead_ != kNone && !IsWhiteSpace(lookahead_) && !IsSeparator(lookahead_));
}

// Leaves the text without its quotes and with its letter case: 'It''s' gives It's. A missing
// closing quote lets the text run to the end of the input. An empty literal gives an empty token
// with AtEnd still false.
void ReaderState::ReadQuotedText(char quote) {
  while (lookahead_ != kNone) {
    const int c = lookahead_;
    Advance();
    if (c == quote) {
      if (lookahead_ != quote) return;  // the closing quote
      Advance();                        // a doubled quote stands for one
    }
    if (token_.size() < kMaxQuotedText) token_.push_back(static_cast<char>(c));
  }
}

const std::string& ReaderState::SigToken() {
  // Where a number ends the lookahead stands right after it.
  const bool afterNumber = notes_ && IsNumberText(token_);
  const int endLine = line_, endColumn = column_;
  if (afterNumber) {
    number_ = token_;
    numberLine_ = tokenLine_;
    numberColumn_ = tokenColumn_;
  }
  LeaToken();
  // For 4,5 at the start of a line, the number ends with the lookahead at column 2, the comma
  // starts at column 2 and the lookahead is then 5, so the flag is set. With a blank on either
  // side of the comma it stays off.
  decimalComma_ = afterNumber && token_ == "," && tokenLine_ == endLine &&
                  tokenColumn_ == endColumn && IsDigit(lookahead_);
  if (OpensLineComment(token_)) {
    while (lookahead_ != kNone && lookahead_ != '\n') Advance();
  } else if (token_ == "/*") {
    do {
      LeaToken();
    } while (!atEnd_ && token_ != "*/");
  }
  return token_;
}

bool ReaderState::AtCommentMark() const { return OpensLineComment(token_) || token_ == "*/"; }

void ReaderState::Skip(ReadNote::Kind kind) {
  if (decimalComma_) {
    // Copied because SigToken is the one that writes these members.
    const std::string number = number_;
    const int line = numberLine_, column = numberColumn_;
    SigToken();
    Note(ReadNote::DecimalComma,
         number + "," + token_ + ": los decimales se escriben con punto, " + number + "." + token_ +
             "; con coma se lee " + number + " y se omite ," + token_,
         line, column);
    // The digits stay current and come to the next Skip, which recognises them by their place and
    // stays silent. Other tokens with the same text are still noted.
    quietLine_ = tokenLine_;
    quietColumn_ = tokenColumn_;
    return;
  }
  const bool quiet = tokenLine_ == quietLine_ && tokenColumn_ == quietColumn_;
  if (notes_ && !quiet && !AtCommentMark()) Note(kind, token_);
  SigToken();
}

void ReaderState::Note(ReadNote::Kind kind, std::string text) {
  Note(kind, std::move(text), tokenLine_, tokenColumn_);
}

void ReaderState::Note(ReadNote::Kind kind, std::string text, int line, int column) {
  // Notes past the cap are dropped silently and reading goes on.
  if (!notes_ || notes_->size() >= maxNotes_) return;
  notes_->push_back(ReadNote{kind, line, column, std::move(text)});
}

void ReaderState::NotePlace(const TComponent& component, int line, int column) {
  // Keyed by address, so an entry has meaning only while its component lives.
  if (notes_) places_[&component] = {line, column};
}

std::pair<int, int> ReaderState::PlaceOf(const TComponent& component) const {
  const auto found = places_.find(&component);
  return found == places_.end() ? std::pair<int, int>{0, 0} : found->second;
}

void ReaderState::Fail(ReadNote::Kind kind, const std::string& message) {
  Fail(kind, message, tokenLine_, tokenColumn_);
}

void ReaderState::Fail(ReadNote::Kind kind, const std::string& message, int line, int column) {
  if (notes_) notes_->push_back(ReadNote{kind, line, column, message});
  throw KolvexError(message);
}

}  // namespace kolvex

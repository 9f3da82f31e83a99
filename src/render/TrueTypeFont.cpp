/*
 * Reads a TrueType face from its tables and cuts it down to the glyphs a document uses. ReadFile
 * picks the tables out of a font file or collection; the constructor takes such a set, checks the
 * sizes that later lookups lean on and fills in the metrics, character map, name, advances and
 * boxes. From then on GlyphFor, Advance and Subset only read that state. Numbers are read
 * big-endian through Reader, which throws KolvexError when a read would pass the end of its bytes.
 */
#include "render/TrueTypeFont.h"

#include <algorithm>
#include <cctype>

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

constexpr uint32_t kHead = TrueTypeFont::Tag("head");
constexpr uint32_t kHhea = TrueTypeFont::Tag("hhea");
constexpr uint32_t kMaxp = TrueTypeFont::Tag("maxp");
constexpr uint32_t kHmtx = TrueTypeFont::Tag("hmtx");
constexpr uint32_t kLoca = TrueTypeFont::Tag("loca");
constexpr uint32_t kGlyf = TrueTypeFont::Tag("glyf");
constexpr uint32_t kCmap = TrueTypeFont::Tag("cmap");
constexpr uint32_t kPost = TrueTypeFont::Tag("post");
constexpr uint32_t kOs2 = TrueTypeFont::Tag("OS/2");
constexpr uint32_t kName = TrueTypeFont::Tag("name");

// Tables a PDF reader needs to draw the glyphs, and the character map and
// metrics that some readers look for; names and the rest stay out.
constexpr uint32_t kSubsetTables[] = {kHead,
                                      kCmap,
                                      kOs2,
                                      kHhea,
                                      kMaxp,
                                      kHmtx,
                                      kLoca,
                                      kGlyf,
                                      TrueTypeFont::Tag("cvt "),
                                      TrueTypeFont::Tag("fpgm"),
                                      TrueTypeFont::Tag("prep")};

// The name and post tables are read here but not embedded, so they are added to the subset's list.
// A table newly read by the constructor must be let through here too, or ReadFile drops it.
bool IsTableRead(uint32_t tag) {
  return tag == kPost || tag == kName ||
         std::ranges::find(kSubsetTables, tag) != std::end(kSubsetTables);
}

// Big-endian reads with a bounds check before each. It holds a view of the bytes and a reference
// to the name, so both must outlive it.
class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, const std::string& face) : bytes_(bytes), face_(face) {}
  uint8_t U8(std::size_t at) const {
    Need(at, 1);
    return bytes_[at];
  }
  uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return static_cast<uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
  }
  int16_t S16(std::size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return static_cast<uint32_t>(bytes_[at]) << 24 | static_cast<uint32_t>(bytes_[at + 1]) << 16 |
           static_cast<uint32_t>(bytes_[at + 2]) << 8 | bytes_[at + 3];
  }
  void Need(std::size_t at, std::size_t size) const {
    // Subtracting avoids the wrap that at + size could have: in 100 bytes, 20 bytes at 90 fail
    // because 20 > 10.
    if (at > bytes_.size() || size > bytes_.size() - at)
      throw KolvexError("ERROR: La fuente " + face_ + " esta danada");
  }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  const std::string& face_;
};

void PutU16(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

void PutU32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void AppendU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
}

// Sums big-endian 32-bit words modulo 2^32, filling a short last word with zeros: 00 01 00 00 80
// gives 0x00010000 + 0x80000000 = 0x80010000. A table therefore sums the same with or without the
// padding Subset puts after it.
uint32_t Checksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = word << 8 | (i + k < bytes.size() ? bytes[i + k] : 0);
    sum += word;
  }
  return sum;
}

}  // namespace

TrueTypeFont::Tables TrueTypeFont::ReadFile(std::span<const uint8_t> file, uint32_t index) {
  // A named variable because Reader keeps a reference: a temporary would be gone by the first
  // read.
  const std::string face = "(archivo)";
  Reader in(file, face);
  // A collection (.ttc) lists its faces' table directories; their offsets
  // are from the start of the file as in a single face.
  std::size_t directory = 0;
  if (in.U32(0) == Tag("ttcf")) {
    if (index >= in.U32(8)) throw KolvexError("ERROR: La coleccion de fuentes no tiene esa fuente");
    directory = in.U32(12 + 4 * static_cast<std::size_t>(index));
  }
  const uint32_t version = in.U32(directory);
  // Faces with CFF outlines carry the tag OTTO instead and are refused here: they have no glyf
  // table.
  if (version != 0x00010000 && version != Tag("true"))
    throw KolvexError("ERROR: El archivo no es una fuente TrueType");
  const uint16_t count = in.U16(directory + 4);
  Tables tables;
  for (uint16_t i = 0; i < count; ++i) {
    const std::size_t record = directory + 12 + 16 * static_cast<std::size_t>(i);
    const uint32_t tag = in.U32(record), offset = in.U32(record + 8), length = in.U32(record + 12);
    // Comes before the filter below, so a bad range refuses the file even in a table that is not
    // kept.
    in.Need(offset, length);
    // Only what the face reads or embeds: a damaged directory of thousands of
    // tables, each the whole file, would otherwise copy the file as often.
    if (!IsTableRead(tag)) continue;
    tables[tag].assign(file.begin() + offset, file.begin() + offset + length);
  }
  return tables;
}

// The order matters: head gives the em and the loca format, maxp the glyph count that hhea and
// loca are judged against, and ReadBoxes needs all of them. A missing required table throws; OS/2,
// post and name may be absent.
TrueTypeFont::TrueTypeFont(Tables tables, std::string name)
    : tables_(std::move(tables)), name_(std::move(name)) {
  const Reader head(Table(kHead), name_);
  unitsPerEm_ = head.U16(18);
  if (unitsPerEm_ < 16 || unitsPerEm_ > 16384)
    throw KolvexError("ERROR: La fuente " + name_ + " esta danada");
  metrics_.XMin = head.S16(36);
  metrics_.YMin = head.S16(38);
  metrics_.XMax = head.S16(40);
  metrics_.YMax = head.S16(42);
  const uint16_t macStyle = head.U16(44);
  metrics_.Bold = macStyle & 1;
  metrics_.Italic = macStyle & 2;
  // 1 means four-byte offsets in loca; otherwise they are two bytes and count in units of two.
  longLoca_ = head.S16(50) == 1;

  glyphCount_ = Reader(Table(kMaxp), name_).U16(4);
  const Reader hhea(Table(kHhea), name_);
  metrics_.Ascent = hhea.S16(4);
  metrics_.Descent = hhea.S16(6);
  metrics_.MinLeftBearing = hhea.S16(12);
  metrics_.MinRightBearing = hhea.S16(14);
  horizontalMetrics_ = hhea.U16(34);
  // Advance repeats the last stored width, so there must be at least one. As the count may not
  // pass glyphCount_, a face without glyphs is refused here as well.
  if (horizontalMetrics_ == 0 || horizontalMetrics_ > glyphCount_)
    throw KolvexError("ERROR: La fuente " + name_ + " esta danada");
  Reader(Table(kHmtx), name_).Need(0, 4u * horizontalMetrics_);
  // One entry more than the glyphs, for the end of the last: 100 glyphs need 101 entries, 404
  // bytes long or 202 short.
  Reader(Table(kLoca), name_).Need(0, (longLoca_ ? 4u : 2u) * (glyphCount_ + 1u));
  Table(kGlyf);

  // The ascent stands in unless OS/2 is version 2 or later and gives a cap height. Older versions
  // of that table are shorter, so each group of fields has its own size test.
  metrics_.CapHeight = metrics_.Ascent;
  if (const auto* os2 = FindTable(kOs2)) {
    const Reader in(*os2, name_);
    if (in.Size() >= 30) {
      metrics_.StrikeoutSize = in.S16(26);
      metrics_.StrikeoutPosition = in.S16(28);
    }
    if (in.Size() >= 90 && in.U16(0) >= 2) metrics_.CapHeight = in.S16(88);
    if (in.Size() >= 78) {  // the whole of the first version
      metrics_.HasTypoMetrics = true;
      metrics_.UseTypoMetrics = in.U16(62) & 0x80;
      metrics_.TypoAscent = in.S16(68);
      metrics_.TypoDescent = in.S16(70);
    }
  }
  if (const auto* post = FindTable(kPost)) {
    const Reader in(*post, name_);
    if (in.Size() >= 16) {
      // Signed 16.16 fixed point: 0xFFF40000 is -786432, which over 65536 gives -12 degrees.
      metrics_.ItalicAngle = static_cast<int32_t>(in.U32(4)) / 65536.0;
      metrics_.UnderlinePosition = in.S16(8);
      metrics_.UnderlineThickness = in.S16(10);
      metrics_.FixedPitch = in.U32(12) != 0;
    }
  }
  if (metrics_.UnderlineThickness <= 0) metrics_.UnderlineThickness = unitsPerEm_ / 14;
  if (metrics_.UnderlinePosition == 0) metrics_.UnderlinePosition = -unitsPerEm_ / 10;
  if (metrics_.StrikeoutSize <= 0) metrics_.StrikeoutSize = metrics_.UnderlineThickness;
  if (metrics_.StrikeoutPosition <= 0) metrics_.StrikeoutPosition = unitsPerEm_ * 26 / 100;
  ReadCharacterMap();
  ReadNames();
  ReadBoxes();
}

// Works out advances and boxes once, so that later lookups need no parsing. A glyph without an
// outline, such as a space, keeps the default box; one whose range is damaged takes the box of the
// whole face, and the font still loads.
void TrueTypeFont::ReadBoxes() {
  const Reader hmtx(Table(kHmtx), name_);
  advances_.resize(horizontalMetrics_);  // the last one holds for the glyphs after it
  for (uint16_t i = 0; i < horizontalMetrics_; ++i)
    advances_[i] = hmtx.U16(4 * static_cast<std::size_t>(i));
  const Reader glyf(Table(kGlyf), name_);
  const GlyphBox face{static_cast<int16_t>(metrics_.XMin), static_cast<int16_t>(metrics_.YMin),
                      static_cast<int16_t>(metrics_.XMax), static_cast<int16_t>(metrics_.YMax)};
  boxes_.assign(std::max<std::size_t>(glyphCount_, 1), GlyphBox{});
  for (uint16_t glyph = 0; glyph < glyphCount_; ++glyph) {
    try {
      const auto [start, end] = GlyphRange(glyph);
      // A glyph opens with ten bytes: its contour count, then the four sides of its box.
      if (end - start >= 10)
        boxes_[glyph] = {glyf.S16(start + 2), glyf.S16(start + 4), glyf.S16(start + 6),
                         glyf.S16(start + 8)};
    } catch (const KolvexError&) {
      boxes_[glyph] = face;
    }
  }
}

const std::vector<uint8_t>* TrueTypeFont::FindTable(uint32_t tag) const {
  auto found = tables_.find(tag);
  return found == tables_.end() ? nullptr : &found->second;
}

// For tables the face cannot do without; optional ones go through FindTable and a null test.
const std::vector<uint8_t>& TrueTypeFont::Table(uint32_t tag) const {
  if (const auto* table = FindTable(tag)) return *table;
  throw KolvexError("ERROR: La fuente " + name_ + " no es una fuente TrueType completa");
}

// Only chooses a subtable and keeps its format and offset; GlyphFor parses it on each call.
// Between subtables of equal rank the first listed wins.
void TrueTypeFont::ReadCharacterMap() {
  const Reader cmap(Table(kCmap), name_);
  const uint16_t count = cmap.U16(2);
  // Full Unicode first, then the basic plane, then a symbol font's own codes.
  int best = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const std::size_t record = 4 + 8 * static_cast<std::size_t>(i);
    const uint16_t platform = cmap.U16(record), encoding = cmap.U16(record + 2);
    const uint32_t offset = cmap.U32(record + 4);
    const uint16_t format = cmap.U16(offset);
    int rank = 0;
    if (format == 12 && (platform == 3 || platform == 0)) rank = 4;
    if (format == 4 && ((platform == 3 && encoding == 1) || platform == 0)) rank = 3;
    if (format == 4 && platform == 3 && encoding == 0) rank = 2;
    if (rank > best) {
      best = rank;
      cmapFormat_ = format;
      cmapOffset_ = offset;
      symbolCmap_ = rank == 2;
    }
  }
  if (best == 0) throw KolvexError("ERROR: La fuente " + name_ + " no tiene mapa Unicode");
}

// Returns glyph 0, the missing glyph, for a character the map lacks or a number not below
// glyphCount_. Both formats are searched by halving, which relies on their ranges being sorted by
// code.
uint16_t TrueTypeFont::GlyphFor(char32_t c) const {
  const Reader cmap(Table(kCmap), name_);
  const std::size_t at = cmapOffset_;
  // Symbol fonts keep their characters from U+F000 on, so 0x41 is looked up as 0xF041.
  if (symbolCmap_ && c < 0x100) c += 0xF000;
  if (cmapFormat_ == 12) {
    const uint32_t groups = cmap.U32(at + 12);
    uint32_t lo = 0, hi = groups;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      const std::size_t group = at + 16 + 12 * static_cast<std::size_t>(mid);
      const uint32_t start = cmap.U32(group), end = cmap.U32(group + 4);
      if (c < start) {
        hi = mid;
      } else if (c > end) {
        lo = mid + 1;
      } else {
        // A group maps consecutive codes to consecutive glyphs: if it starts at 0x1F600 with glyph
        // 500, 0x1F602 is glyph 502.
        const uint32_t glyph = cmap.U32(group + 8) + (c - start);
        return glyph < glyphCount_ ? static_cast<uint16_t>(glyph) : 0;
      }
    }
    return 0;
  }
  if (c > 0xFFFF) return 0;
  const std::size_t segments = cmap.U16(at + 6) / 2;
  // Four parallel arrays of 16-bit values, with two bytes of padding after the ends. For 3
  // segments they begin 14, 22, 28 and 34 bytes into the subtable.
  const std::size_t ends = at + 14, starts = ends + 2 * segments + 2;
  const std::size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
  std::size_t lo = 0, hi = segments;
  while (lo < hi) {  // the first segment whose end is at or past c
    const std::size_t mid = lo + (hi - lo) / 2;
    if (cmap.U16(ends + 2 * mid) < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == segments) return 0;
  const uint16_t start = cmap.U16(starts + 2 * lo);
  if (c < start) return 0;
  const uint16_t delta = cmap.U16(deltas + 2 * lo);
  const uint16_t rangeOffset = cmap.U16(offsets + 2 * lo);
  uint16_t glyph;
  if (rangeOffset == 0) {
    // The sum wraps at 65536, which is how a delta goes down: 0x41 + 0xFFE2 = 0x10023, kept as
    // glyph 0x23.
    glyph = static_cast<uint16_t>(c + delta);
  } else {
    // The range offset counts from its own place in the array, not from the start of the table. A
    // 0 found in the slot means no glyph, so the delta must not be added to it.
    const std::size_t slot = offsets + 2 * lo + rangeOffset + 2 * (c - start);
    glyph = cmap.U16(slot);
    if (glyph != 0) glyph = static_cast<uint16_t>(glyph + delta);
  }
  return glyph < glyphCount_ ? glyph : 0;
}

int TrueTypeFont::Advance(uint16_t glyph) const {
  // Glyphs past the stored advances share the last: with 3 stored, glyph 10 reads index 2.
  return advances_[std::min<std::size_t>(glyph, advances_.size() - 1)];
}

// Takes the first record of name 6, the PostScript name, that yields a usable character. Failing
// that it uses the letters and digits of name_, then "Font", so the result is never empty.
void TrueTypeFont::ReadNames() {
  if (const auto* table = FindTable(kName)) {
    const Reader in(*table, name_);
    const uint16_t count = in.U16(2), strings = in.U16(4);
    for (uint16_t i = 0; i < count && postScriptName_.empty(); ++i) {
      const std::size_t record = 6 + 12 * static_cast<std::size_t>(i);
      const uint16_t platform = in.U16(record), nameId = in.U16(record + 6);
      const uint16_t length = in.U16(record + 8), offset = in.U16(record + 10);
      if (nameId != 6 || (platform != 1 && platform != 3)) continue;
      const std::size_t start = static_cast<std::size_t>(strings) + offset;
      in.Need(start, length);
      // Windows names are UTF-16; the PostScript name is ASCII either way.
      for (std::size_t k = platform == 3 ? 1 : 0; k < length; k += platform == 3 ? 2 : 1) {
        // In UTF-16 the index starts at 1 and steps by 2, taking the low byte of each unit: 00 41
        // 00 72 reads as "Ar".
        const char ch = static_cast<char>(in.U8(start + k));
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-') postScriptName_ += ch;
      }
    }
  }
  if (postScriptName_.empty())
    for (char ch : name_)
      if (std::isalnum(static_cast<unsigned char>(ch))) postScriptName_ += ch;
  if (postScriptName_.empty()) postScriptName_ = "Font";
}

// A glyph's bytes in glyf run from its loca entry to the next; equal entries mean no outline.
// Short entries are doubled: 150 and 180 stand for bytes 300 to 360. The range is checked against
// glyf, so callers can slice with it.
std::pair<uint32_t, uint32_t> TrueTypeFont::GlyphRange(uint16_t glyph) const {
  const Reader loca(Table(kLoca), name_);
  uint32_t start, end;
  if (longLoca_) {
    start = loca.U32(4 * static_cast<std::size_t>(glyph));
    end = loca.U32(4 * static_cast<std::size_t>(glyph) + 4);
  } else {
    start = 2u * loca.U16(2 * static_cast<std::size_t>(glyph));
    end = 2u * loca.U16(2 * static_cast<std::size_t>(glyph) + 2);
  }
  if (end < start) throw KolvexError("ERROR: La fuente " + name_ + " esta danada");
  Reader(Table(kGlyf), name_).Need(start, end - start);
  return {start, end};
}

// Builds a font file with the outlines of the wanted glyphs, glyph 0 and the parts of composites.
// Glyph numbers do not change: dropped glyphs become empty ranges, so hmtx, cmap and the part
// numbers inside composites can be copied as they are.
std::vector<uint8_t> TrueTypeFont::Subset(const std::set<uint16_t>& wanted) const {
  const std::vector<uint8_t>& glyf = Table(kGlyf);
  const Reader outlines(glyf, name_);
  // A composite glyph is drawn from others: they come along.
  std::set<uint16_t> glyphs{0};
  std::vector<uint16_t> pending;
  for (uint16_t g : wanted)
    if (g < glyphCount_ && glyphs.insert(g).second) pending.push_back(g);
  // Glyph 0 is in the set from the start, so the loop above never queues it; here it is queued for
  // its own parts.
  pending.push_back(0);
  while (!pending.empty()) {
    const uint16_t glyph = pending.back();
    pending.pop_back();
    const auto [start, end] = GlyphRange(glyph);
    // Only a negative contour count marks a composite.
    if (end - start < 10 || outlines.S16(start) >= 0) continue;
    std::size_t at = start + 10;
    for (int components = 0; components < 4096; ++components) {
      const uint16_t flags = outlines.U16(at), part = outlines.U16(at + 2);
      // Queued only when new to the set, so composites that refer to each other do not loop.
      if (part < glyphCount_ && glyphs.insert(part).second) pending.push_back(part);
      // After flags and glyph number come two offsets, as words or bytes, then perhaps a scale of
      // one, two or four values. Flags 0x0029 take 4 + 4 + 2 = 10 bytes, and their 0x0020 says
      // another part follows.
      at += 4 + ((flags & 0x0001) ? 4 : 2);
      if (flags & 0x0008)
        at += 2;
      else if (flags & 0x0040)
        at += 4;
      else if (flags & 0x0080)
        at += 8;
      if (!(flags & 0x0020)) break;
    }
  }

  std::vector<uint8_t> newGlyf, newLoca;
  newLoca.reserve(4 * (glyphCount_ + 1u));
  for (uint32_t g = 0; g < glyphCount_; ++g) {
    // Written before the test, so that a dropped glyph starts where the next one does.
    AppendU32(newLoca, static_cast<uint32_t>(newGlyf.size()));
    if (!glyphs.count(static_cast<uint16_t>(g))) continue;
    const auto [start, end] = GlyphRange(static_cast<uint16_t>(g));
    newGlyf.insert(newGlyf.end(), glyf.begin() + start, glyf.begin() + end);
    while (newGlyf.size() % 4) newGlyf.push_back(0);
  }
  AppendU32(newLoca, static_cast<uint32_t>(newGlyf.size()));

  std::map<uint32_t, std::vector<uint8_t>> out;
  for (uint32_t tag : kSubsetTables)
    if (const auto* table = FindTable(tag)) out[tag] = *table;
  out[kGlyf] = std::move(newGlyf);
  out[kLoca] = std::move(newLoca);
  std::vector<uint8_t>& head = out[kHead];
  // The writes at 8 and 50 check nothing themselves.
  Reader(head, name_).Need(0, 54);
  // The field counts as 0 both in the checksum of head and in that of the whole file.
  PutU32(head, 8, 0);   // checkSumAdjustment, set below
  PutU16(head, 50, 1);  // long offsets in loca

  std::vector<uint8_t> file;
  const uint16_t count = static_cast<uint16_t>(out.size());
  // Search hints of the directory, from the largest power of two within the count: 11 tables give
  // 8 and 3, so 128, 3 and 176 - 128 = 48.
  uint16_t power = 1, log2 = 0;
  while (power * 2 <= count) power *= 2, ++log2;
  AppendU32(file, 0x00010000);
  AppendU16(file, count);
  AppendU16(file, power * 16u);
  AppendU16(file, log2);
  AppendU16(file, count * 16u - power * 16u);
  std::size_t offset = 12 + 16 * static_cast<std::size_t>(count);
  std::size_t headOffset = 0;
  // The map yields tags in ascending order, as the directory needs, and the loop that writes the
  // data follows the same order, so these offsets hold.
  for (const auto& [tag, table] : out) {
    AppendU32(file, tag);
    AppendU32(file, Checksum(table));
    AppendU32(file, static_cast<uint32_t>(offset));
    AppendU32(file, static_cast<uint32_t>(table.size()));
    if (tag == kHead) headOffset = offset;
    // The recorded length is the real one, but the next table starts on a multiple of four: 54
    // bytes take up 56.
    offset += (table.size() + 3) & ~std::size_t{3};
  }
  for (const auto& [tag, table] : out) {
    file.insert(file.end(), table.begin(), table.end());
    while (file.size() % 4) file.push_back(0);
  }
  // Makes the checksum of the finished file come to 0xB1B0AFBA, so it must be the last change.
  PutU32(file, headOffset + 8, 0xB1B0AFBAu - Checksum(file));
  return file;
}

}  // namespace kolvex

/*
 * Flattens the tree of JSON data into one list of band, item and text, in the order from which the
 * library builds its records. PlanFeed runs a Planner: Plan walks the top-level bands, Record
 * handles one record's fields and then recurses into the bands nested in it, and OpenRecord adds a
 * blank value where a record would otherwise join the one before. The last band and item given are
 * carried across the whole walk, since they decide where a record starts. Each value also carries
 * an index into the list of places, from which FeedPlan::Where rebuilds a path for messages.
 */
#include "FeedPlan.h"

#include <algorithm>
#include <filesystem>

#include "CodePage1252.h"
#include "ToolError.h"

namespace kolvex::tool {
namespace {

// An empty value for these prints exactly what no value does (a blank, no
// bars, no picture, the same shape), so one can open a record that would
// otherwise join the record before it.
bool TakesEmptyAsBlank(FieldKind kind) {
  return kind == FieldKind::kText || kind == FieldKind::kBarcode || kind == FieldKind::kImage ||
         kind == FieldKind::kShape;
}

// Good for one plan: Plan moves the result out, and the record state is not reset. Shape, options
// and data are held by reference or pointer, so they must outlive the call.
class Planner {
 public:
  Planner(const ReportShape& shape, const FeedOptions& options)
      : shape_(shape), options_(options) {}

  // A detail band takes a list or a single object. The object counts as one record and its place
  // has no index: DETALLE, against DETALLE[0] for the first of a list. An empty list adds nothing
  // to the plan.
  FeedPlan Plan(const DataNode& data) {
    if (data.kind != DataNode::Kind::kObject)
      throw ToolError("los datos deben ser un objeto JSON con un miembro por banda");
    for (const DataMember& member : data.members) {
      const int band = shape_.FindBand(member.key);
      if (band < 0) throw ToolError("no hay banda " + member.key + " en " + options_.definition);
      const DataNode& value = member.value;
      // Tested before the kind of the value, so a misplaced sub-detail gets the advice on where to
      // nest it even when its value is not a list.
      if (shape_.bands[band].kind == BandKind::kSubDetail) RefuseAtTopLevel(band, member.key);
      if (shape_.bands[band].kind == BandKind::kOnce) {
        if (value.kind != DataNode::Kind::kObject)
          throw ToolError(member.key + " se imprime una vez: dele un objeto de valores de campo");
        Record(band, value, member.key);
      } else if (value.kind == DataNode::Kind::kList) {
        Records(band, value, member.key);
      } else if (value.kind == DataNode::Kind::kObject) {
        Record(band, value, member.key);
      } else {
        throw ToolError(member.key + ": de una lista de registros");
      }
    }
    // Waits for the end of the walk, when the count for each field is complete.
    WarnOfUnmapped();
    return std::move(plan_);
  }

 private:
  struct Given {
    int item;
    const DataNode* value;
    const std::string* key;
  };
  struct Nested {
    std::size_t order;  // place among the band's followers
    int band;
    const DataNode* value;
    const std::string* key;
  };

  // The run reads a sub-detail's records after a record of its master: at
  // the top level they would join the last detail record, or never print.
  [[noreturn]] void RefuseAtTopLevel(int band, const std::string& place) const {
    const BandShape& sub = shape_.bands[band];
    // The master can be a marker instead of a band name: kReportMaster is resolved to the report's
    // detail band and kNoMaster to nothing. An empty name at the end selects the message that no
    // detail band prints this one.
    std::string master = sub.master;
    if (master == kReportMaster) {
      const int detail = shape_.ReportDetail();
      master = detail < 0 ? std::string() : shape_.bands[detail].name;
    } else if (master == kNoMaster) {
      master.clear();
    }
    if (master.empty())
      throw ToolError(place + ": la banda " + sub.name +
                      " es un subdetalle que no se imprime tras " + "ninguna banda de detalle de " +
                      options_.definition + " (vea su MASTER): sus registros no se imprimirian");
    throw ToolError(place + ": la banda " + sub.name + " es un subdetalle de " + master +
                    ": sus registros van dentro de cada registro de " + master + " ({\"" + master +
                    "\": [{..., \"" + sub.name + "\": [...]}]}), no en el nivel superior");
  }

  void Records(int band, const DataNode& list, const std::string& place) {
    for (std::size_t i = 0; i < list.items.size(); ++i)
      Record(band, list.items[i], place + "[" + std::to_string(i) + "]");
  }

  // Sorts the members into field values and nested bands, and adds nothing to the plan until the
  // loop has matched them all. The fields then go in by item and the nested records after them,
  // because the library attaches a sub-detail's records to the master record just before.
  void Record(int band, const DataNode& record, const std::string& place) {
    const BandShape& shape = shape_.bands[band];
    if (record.kind != DataNode::Kind::kObject)
      throw ToolError(place + ": un registro es un objeto de valores de campo");
    std::vector<Given> given;
    std::vector<Nested> nested;
    const std::vector<int> followers = shape_.FollowersOf(band);
    for (const DataMember& member : record.members) {
      // Fields are looked up first, so a name that is both a field of this band and the name of a
      // band is taken as the field.
      const int item = shape_.FindField(band, member.key);
      if (item >= 0) {
        if (member.value.kind != DataNode::Kind::kText)
          throw ToolError(place + "." + member.key +
                          ": un campo lleva un texto, un numero, un booleano o null");
        // Items are compared, not keys, so two keys that FindField resolves to one field clash
        // too. Feeding an item twice would start a second record, because the index would not go
        // up.
        if (std::any_of(given.begin(), given.end(), [&](const Given& g) { return g.item == item; }))
          throw ToolError(place + ": campo " + shape.fields[item].name + " dado dos veces");
        given.push_back(Given{item, &member.value, &member.key});
        continue;
      }
      const int other = shape_.FindBand(member.key);
      if (other < 0)
        throw ToolError(place + ": no hay campo ni banda " + member.key + " en la banda " +
                        shape.name + " de " + options_.definition);
      const auto follower = std::find(followers.begin(), followers.end(), other);
      if (follower == followers.end()) {
        const std::string& name = shape_.bands[other].name;
        throw ToolError(
            place + ": " +
            (shape_.bands[other].kind == BandKind::kOnce
                 ? "la banda " + name + " se imprime una vez: sus valores van en el nivel superior"
                 : "la banda " + name + " no se imprime tras " + shape.name +
                       " (vea su MASTER): sus registros no pueden ir dentro de los de " +
                       shape.name));
      }
      if (std::any_of(nested.begin(), nested.end(),
                      [&](const Nested& n) { return n.band == other; }))
        throw ToolError(place + ": banda " + shape_.bands[other].name + " dada dos veces");
      nested.push_back(Nested{static_cast<std::size_t>(follower - followers.begin()), other,
                              &member.value, &member.key});
    }

    // The library starts a new record when the item index does not go up, so the file's order
    // cannot be used. Members written as items 3, 1 are fed as 1, 3; fed as written, item 1 would
    // begin another record.
    std::sort(given.begin(), given.end(),
              [](const Given& a, const Given& b) { return a.item < b.item; });
    // The index is taken before the nested records add places of their own, so this record's
    // values keep pointing at its own path.
    const auto placeIndex = static_cast<uint32_t>(plan_.places.size());
    plan_.places.push_back(place);
    // A band that prints once has no records to keep apart, so it neither opens one nor changes
    // the last-record state.
    if (shape.kind != BandKind::kOnce) OpenRecord(band, given, place, placeIndex);
    for (const Given& g : given) {
      std::string value = Converted(*g.value, place, *g.key, band, g.item);
      if (shape.fields[g.item].kind == FieldKind::kImage) value = PicturePath(std::move(value));
      Add(band, g.item, std::move(value), placeIndex);
    }
    // Must come before the nested bands, whose records move this state on. After the sort, back()
    // is the highest item. A record without values was already noted by OpenRecord, with the blank
    // it added.
    if (shape.kind != BandKind::kOnce && !given.empty()) {
      lastRecordBand_ = band;
      lastRecordItem_ = given.back().item;
    }

    // The nested bands follow the order of FollowersOf, not that of the file: a band standing
    // second there is fed second even if it was written first.
    std::stable_sort(nested.begin(), nested.end(),
                     [](const Nested& a, const Nested& b) { return a.order < b.order; });
    for (const Nested& n : nested) {
      const std::string inner = place + "." + *n.key;
      if (n.value->kind == DataNode::Kind::kList)
        Records(n.band, *n.value, inner);
      else if (n.value->kind == DataNode::Kind::kObject)
        Record(n.band, *n.value, inner);
      else
        throw ToolError(inner + ": de una lista de registros");
    }
  }

  // The library starts a record when the band changes or the item index does
  // not go up. A record that would not start one by itself (no values, or
  // values all after the last one of the same band's record just before)
  // gets an empty value for a field where empty prints as nothing.
  void OpenRecord(int band, std::vector<Given>& given, const std::string& place,
                  uint32_t placeIndex) {
    const bool sameBand = lastRecordBand_ == band;
    // The record starts by itself when the band changes or its first item is not above the last
    // one. After item 2, a first item of 1 or 2 returns here, while 4 goes on to look for a blank.
    if (!given.empty() && !(sameBand && given.front().item > lastRecordItem_)) return;
    const BandShape& shape = shape_.bands[band];
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
      const int item = static_cast<int>(i);
      // A blank above the last item would join the old record as well. With a last item of 2 and a
      // record holding just item 4, a blank at item 0 opens the new record, and 4 then goes up
      // within it.
      if (sameBand && item > lastRecordItem_) break;
      if (!TakesEmptyAsBlank(shape.fields[i].kind)) continue;
      Add(band, item, std::string(), placeIndex);
      lastRecordBand_ = band;
      lastRecordItem_ = item;
      return;
    }
    if (given.empty())
      throw ToolError(place + ": un registro vacio de la banda " + shape.name +
                      " no se puede guardar: ningun campo de la banda puede tomar primero un valor "
                      "vacio");
    throw ToolError(place +
                    ": el registro se uniria al anterior (todos sus campos van despues de los de "
                    "aquel); dele un valor para " +
                    (shape.fields.empty() || shape.fields[0].name.empty() ? std::string("el item 0")
                                                                          : shape.fields[0].name));
  }

  std::string Converted(const DataNode& value, const std::string& place, const std::string& key,
                        int band, int item) {
    // The library takes zero-terminated texts: it would see only what comes before.
    if (value.text.find('\0') != std::string::npos)
      throw ToolError(place + "." + key + ": un valor no puede llevar el caracter U+0000");
    if (options_.utf8) return value.text;
    std::size_t unmapped = 0, first = 0;
    // first is an offset into the UTF-8 text, so NoteUnmapped is given that text and not the
    // converted one, where positions differ.
    std::string text = Utf8ToCp1252(value.text, &unmapped, &first);
    if (unmapped > 0) NoteUnmapped(band, item, place + "." + key, value.text, first);
    return text;
  }

  // Told once per field, with how many of its values lost characters.
  struct Unmapped {
    int band, item;
    std::string firstPlace, firstCharacter;
    std::size_t values;
  };
  // Counts values, not characters: a value that lost three characters adds 1. The place and the
  // character kept are those of the first value noted for the field.
  void NoteUnmapped(int band, int item, std::string place, std::string_view text, std::size_t at) {
    for (Unmapped& field : unmapped_)
      if (field.band == band && field.item == item) {
        ++field.values;
        return;
      }
    unmapped_.push_back(Unmapped{band, item, std::move(place), CharacterNamed(text, at), 1});
  }
  void WarnOfUnmapped() const {
    if (!options_.warn) return;
    for (const Unmapped& field : unmapped_) {
      const BandShape& band = shape_.bands[static_cast<std::size_t>(field.band)];
      options_.warn("Caracter " + field.firstCharacter +
                    " que Windows-1252 no tiene, escrito como '?', en el campo " +
                    band.fields[static_cast<std::size_t>(field.item)].name + " de la banda " +
                    band.name + ": " + std::to_string(field.values) +
                    (field.values == 1 ? " valor" : " valores") + ", el primero en " +
                    field.firstPlace + " (--utf8 pasa UTF-8 a la biblioteca)");
    }
  }

  std::string PicturePath(std::string name) const {
    // An empty name stays empty, because joined to the folder it would name the folder instead of
    // no picture. Absolute names are kept, and so are relative ones when there is no folder to
    // join.
    if (name.empty() || options_.pictureDirectory.empty() ||
        !std::filesystem::path(name).is_relative())
      return name;
    return (std::filesystem::path(options_.pictureDirectory) / name).string();
  }

  void Add(int band, int item, std::string value, uint32_t place) {
    plan_.values.push_back(FeedValue{band, item, std::move(value), place});
  }

  const ReportShape& shape_;
  const FeedOptions& options_;
  FeedPlan plan_;
  // -1 is no band's index, so the first record of the walk counts as a change of band.
  int lastRecordBand_ = -1;
  int lastRecordItem_ = -1;
  std::vector<Unmapped> unmapped_;
};

}  // namespace

// Gives a path such as DETALLE[2].PRECIO. The indexes are checked against both lists: an unknown
// place becomes "?", and a band or item outside the shape, negative ones included since the cast
// makes them huge, leaves the field name off.
std::string FeedPlan::Where(const FeedValue& value, const ReportShape& shape) const {
  std::string where = value.place < places.size() ? places[value.place] : std::string("?");
  const auto band = static_cast<std::size_t>(value.band);
  const auto item = static_cast<std::size_t>(value.item);
  if (band < shape.bands.size() && item < shape.bands[band].fields.size())
    where += "." + shape.bands[band].fields[item].name;
  return where;
}

FeedPlan PlanFeed(const DataNode& data, const ReportShape& shape, const FeedOptions& options) {
  return Planner(shape, options).Plan(data);
}

}  // namespace kolvex::tool

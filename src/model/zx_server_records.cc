// ZxServerRecord: the class table of the supervisor's and workers' records,
// and the keeping of their fields.
#include "model/zx_server_records.h"
#include "util/zx_out_of_memory.h"

#include <new>
#include <utility>

namespace zx {

namespace {
// One entry of the class table: a class number and the static type name that records of that class
// report.
struct ServerClass {
  int number;
  const char* name;
};

// Sorted by class number.
constexpr ServerClass kServerClasses[] = {
    {9, "host"},
    {12, "host_list"},
    {25, "assignment"},
    {26, "assignment_list"},
    {34, "history"},
    {35, "history_list"},
    {36, "log"},
    {37, "log_list"},
    {38, "data_table"},
    {39, "data_table_list"},
    {43, "report"},
    {45, "duty_list"},
    {50, "config"},
    {51, "config_list"},
    {54, "option_list"},
    {91, "property_list"},
    {92, "property_hash"},
    {93, "request"},
    {94, "request_list"},
    {95, "access"},
    {96, "access_list"},
    {105, "file"},
    {119, "file_list"},
    {130, "variable_id"},
    {132, "operation_id_list"},
    {133, "post"},
    {134, "post_list"},
    {152, "subscription"},
    {153, "subscription_list"},
    {169, "order"},
    {170, "intro"},
    {171, "sync"},
    {172, "supe"},
    {173, "supe_list"},
    {181, "host_stats"},
    {189, "admin_order"},
    {190, "admin_result"},
};

// Scans the whole table in order and returns a pointer into the static table, which lives for the
// whole program, or null for an unlisted number.
const ServerClass* findClass(int number) {
  for (const ServerClass& c : kServerClasses)
    if (c.number == number) return &c;
  return nullptr;
}
}  // namespace

// A null type name falls back to "pack", the same name nameOf gives an unlisted number, so
// typeName() never returns null.
ZxServerRecord::ZxServerRecord(int classNumber, const char* typeName)
    : classNumber_(classNumber), typeName_(typeName ? typeName : "pack") {}

ZxServerRecord::ZxServerRecord(const ZxServerRecord& other)
    : ZxPack(other), classNumber_(other.classNumber_), typeName_(other.typeName_) {
  copyFields(other);
}

// Self-assignment returns early because clearing first would erase the source; clearing before
// copying keeps none of the old fields after the other record's.
ZxServerRecord& ZxServerRecord::operator=(const ZxServerRecord& other) {
  if (this == &other) return *this;
  classNumber_ = other.classNumber_;
  typeName_ = other.typeName_;
  fields_.clear();
  copyFields(other);
  return *this;
}

ZxServerRecord::~ZxServerRecord() = default;

bool ZxServerRecord::isServerRecord(int classNumber) { return findClass(classNumber) != nullptr; }

// Only listed numbers give a record, named from the table and owned by the caller; zxNew's result
// is returned as is.
ZxServerRecord* ZxServerRecord::create(int classNumber) {
  const ServerClass* c = findClass(classNumber);
  return c ? zxNew<ZxServerRecord>(c->number, c->name) : nullptr;
}

std::vector<int> ZxServerRecord::classNumbers() {
  std::vector<int> numbers;
  for (const ServerClass& c : kServerClasses) numbers.push_back(c.number);
  return numbers;
}

const char* ZxServerRecord::nameOf(int classNumber) {
  const ServerClass* c = findClass(classNumber);
  return c ? c->name : "pack";
}

// Nested records are copied one level per call; their depth is bounded by
// the decoder's nesting bound, which is how they came into being.
void ZxServerRecord::copyFields(const ZxServerRecord& other) {
  // A nested record whose copy cannot be allocated is skipped, so the copy may hold fewer fields
  // than the source.
  fields_.reserve(other.fields_.size());
  for (const Field& f : other.fields_) {
    Field copy;
    copy.id = f.id;
    copy.type = f.type;
    copy.number = f.number;
    copy.text = f.text;
    if (f.object) {
      copy.object.reset(zxNew<ZxServerRecord>(*f.object));
      if (!copy.object) continue;
    }
    fields_.push_back(std::move(copy));
  }
}

// Writes the kept fields in their kept order with their own ids; an object field without a record,
// or an unknown type code, writes nothing.
void ZxServerRecord::encodeFields(ZxWriter& out) const {
  for (const Field& f : fields_) {
    switch (f.type) {
      case kTypeInt:
        out.putInt(f.id, f.number);
        break;
      case kTypeChar:
        out.putChar(f.id, static_cast<char>(f.number));
        break;
      case kTypeBool:
        out.putBool(f.id, f.number != 0);
        break;
      case kTypeString:
        out.putString(f.id, f.text);
        break;
      case kTypeObject:
        if (f.object) out.putObject(f.id, *f.object);
        break;
      default:
        break;
    }
  }
}

void ZxServerRecord::decodeField(ZxReader& in) {
  // A new decoding loop over this record replaces what it kept before.
  if (in.state() == 0) {
    fields_.clear();
    in.state() = 1;
  }
  // The id and type code come from the reader's current field header, and the value is then read
  // by that type.
  Field f;
  f.id = in.fieldId();
  f.type = in.fieldType();
  switch (f.type) {
    case kTypeInt: {
      int v = 0;
      in.getInt(f.id, v);
      f.number = v;
      break;
    }
    case kTypeChar: {
      char c = 0;
      in.getChar(f.id, c);
      // Stored through unsigned char so that a byte above 127 keeps a value of 128..255;
      // encodeFields casts it back to the same byte.
      f.number = static_cast<unsigned char>(c);
      break;
    }
    case kTypeBool: {
      bool b = false;
      in.getBool(f.id, b);
      f.number = b ? 1 : 0;
      break;
    }
    case kTypeString:
      in.getString(f.id, f.text);
      break;
    case kTypeObject: {
      // Any class is kept: the nested record takes the class number it came with.
      int32_t classNumber = 0, n = 0;
      // Two raw integers frame the nested record, its class number and n, which goes to
      // decodeNested; if either cannot be read, the field is dropped.
      if (!in.takeRawInt(classNumber) || !in.takeRawInt(n)) return;
      // An unlisted class decodes as "pack" with its own number; the unique_ptr frees the child on
      // every early return.
      std::unique_ptr<ZxServerRecord> child(zxNew<ZxServerRecord>(classNumber, nameOf(classNumber)));
      if (!child) return in.discardRest(drop::kNoMemory);
      if (!in.decodeNested(*child, n)) return;
      f.object = std::move(child);
      break;
    }
    default:
      return;  // an unknown type code: the decoding loop ends the record
  }
  // Only a field the reader reports as taken is kept, so a value that failed to read leaves no
  // entry.
  if (in.fieldTaken()) fields_.push_back(std::move(f));
}

const ZxString* ZxServerRecord::firstString() const {
  for (const Field& f : fields_)
    if (f.type == kTypeString) return &f.text;
  return nullptr;
}

void ZxServerRecord::addInt(int id, int32_t value) {
  Field f;
  f.id = id;
  f.type = kTypeInt;
  f.number = value;
  fields_.push_back(std::move(f));
}

void ZxServerRecord::addString(int id, const ZxString& value) {
  Field f;
  f.id = id;
  f.type = kTypeString;
  f.text = value;
  fields_.push_back(std::move(f));
}

// A non-null object is owned from here on and is freed with this record.
void ZxServerRecord::addObject(int id, ZxServerRecord* object) {
  if (!object) return;
  Field f;
  f.id = id;
  f.type = kTypeObject;
  f.object.reset(object);
  fields_.push_back(std::move(f));
}

}  // namespace zx

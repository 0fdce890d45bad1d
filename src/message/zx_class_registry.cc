// The class registry: one table from class number to constructor, built
// from each class's own kClassNumber, and the supervisor's records, which
// one class serves.
#include "message/zx_class_registry.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "model/zx_bump_command.h"
#include "model/zx_callback.h"
#include "model/zx_callback_id.h"
#include "model/zx_command.h"
#include "model/zx_domain.h"
#include "model/zx_err.h"
#include "model/zx_error_record.h"
#include "model/zx_event.h"
#include "model/zx_filter.h"
#include "model/zx_flags.h"
#include "model/zx_host_name.h"
#include "model/zx_job.h"
#include "model/zx_job_id.h"
#include "model/zx_job_id_list.h"
#include "model/zx_mac_address.h"
#include "model/zx_modify_command.h"
#include "model/zx_query.h"
#include "model/zx_reservation.h"
#include "model/zx_resource.h"
#include "model/zx_result.h"
#include "model/zx_server_records.h"
#include "model/zx_status_tally.h"
#include "model/zx_string_hash.h"
#include "model/zx_string_list.h"
#include "model/zx_subjob.h"
#include "model/zx_time.h"
#include "model/zx_variable.h"
#include "model/zx_work.h"
#include "model/zx_work_id.h"
#include "util/zx_log.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {
using Factory = ZxPack* (*)();

template <class T>
ZxPack* make() {
  return zxNew<T>();
}

struct Entry {
  int number;
  Factory factory;
};

template <class T>
constexpr Entry entry() {
  return {T::kClassNumber, make<T>};
}

// Sorted by class number (checked below).
constexpr Entry kEntries[] = {
    entry<ZxJob>(),
    entry<ZxSubjob>(),
    entry<ZxJobList>(),
    entry<ZxResourceList>(),
    entry<ZxWork>(),
    entry<ZxWorkList>(),
    entry<ZxEvent>(),
    entry<ZxEventList>(),
    entry<ZxJobIdList>(),
    entry<ZxJobId>(),
    entry<ZxFilterList>(),
    entry<ZxQuery>(),
    entry<ZxReservationList>(),
    entry<ZxCommand>(),
    entry<ZxStatusTally>(),
    entry<ZxTime>(),
    entry<ZxCallbackList>(),
    entry<ZxModifyCommand>(),
    entry<ZxErrorRecord>(),
    entry<ZxStringList>(),
    entry<ZxStringHash>(),
    entry<ZxWorkId>(),
    entry<ZxWorkIdList>(),
    entry<ZxDomain>(),
    entry<ZxHostName>(),
    entry<ZxHostNameList>(),
    entry<ZxResourceHash>(),
    entry<ZxBumpCommand>(),
    entry<ZxVariable>(),
    entry<ZxVariableList>(),
    entry<ZxMacAddress>(),
    entry<ZxErr>(),
    entry<ZxIntHash>(),
    entry<ZxResult>(),
    entry<ZxCallbackId>(),
    entry<ZxCallbackIdList>(),
};

constexpr bool sortedByNumber() {
  for (size_t i = 1; i < std::size(kEntries); ++i)
    if (kEntries[i - 1].number >= kEntries[i].number) return false;
  return true;
}
static_assert(sortedByNumber(), "the registry's table must be sorted by class number");

const Entry* find(int classNumber) {
  const Entry* end = std::end(kEntries);
  const Entry* e = std::lower_bound(std::begin(kEntries), end, classNumber,
                                    [](const Entry& a, int n) { return a.number < n; });
  return (e != end && e->number == classNumber) ? e : nullptr;
}
}  // namespace

ZxPack* createObject(int classNumber) {
  if (const Entry* e = find(classNumber)) return e->factory();
  if (ZxServerRecord::isServerRecord(classNumber)) return ZxServerRecord::create(classNumber);
  ZxLogLine(ZxLog::log(), LogCategory::kError, "") << "trying to decode unregistered class: " << classNumber;
  return nullptr;
}

bool isRegisteredClass(int classNumber) {
  return find(classNumber) != nullptr || ZxServerRecord::isServerRecord(classNumber);
}

std::vector<int> registeredClassNumbers() {
  std::vector<int> numbers = ZxServerRecord::classNumbers();
  for (const Entry& e : kEntries) numbers.push_back(e.number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace zx

// The command table: MEL names and creators, in the order they are
// registered: the rows of the operation table first (commands/zx_operations.h),
// then the commands that need no supervisor. Every command is registered
// behind the command boundary (zx_command_guard.h).
#include "plugin/zx_command_table.h"

#include <utility>

#include "plugin/zx_archivejob_command.h"
#include "plugin/zx_command_guard.h"
#include "plugin/zx_jobtype_commands.h"
#include "plugin/zx_operation_commands.h"
#include "plugin/zx_package_commands.h"
#include "plugin/zx_range_commands.h"
#include "plugin/zx_version_command.h"

namespace zx {

namespace {

template <class C>
constexpr ZxCommandEntry entry() {
  return {C::commandName(), ZxGuarded<C>::creator};
}

template <size_t... Rows>
struct Table {
  static constexpr size_t kOffline = 11;
  ZxCommandEntry rows[sizeof...(Rows) + kOffline];
};

template <size_t... Rows>
Table<Rows...> makeTable(std::index_sequence<Rows...>) {
  return {{entry<zxOperationCommand<Rows>>()..., entry<zxPackageString>(), entry<zxUnPackageString>(),
           entry<zxRangesplit>(), entry<zxRangechunk>(), entry<zxGenframes>(), entry<zxGenchunks>(),
           entry<zxJobconfig>(), entry<zxJobtypeavailable>(), entry<zxArchivejob>(), entry<zxVersion>(),
           entry<zxJobflagint>()}};
}

const auto& commands() {
  static const auto table = makeTable(std::make_index_sequence<kOperationCount>());
  return table.rows;
}

}  // namespace

const ZxCommandEntry* zxCommandTable() { return commands(); }
int zxCommandCount() { return static_cast<int>(sizeof commands() / sizeof commands()[0]); }

}  // namespace zx

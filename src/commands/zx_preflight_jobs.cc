// runPreflight(): the client's preflight, the path values of the packages
// and the request size.
#include "commands/zx_preflight_jobs.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/zx_job_input.h"
#include "commands/zx_package_tree.h"
#include "message/zx_protocol.h"

namespace zx {

namespace {

struct NodeRelease {
  void operator()(PackageNode* node) const { PackageNode::release(node); }
};

// Hands every text value of the package `compact` to `check`, each under
// its key: `prefix` for the package itself, "<prefix>.<name>" for a named
// level and "<prefix>[i]" for the elements of an array. Without recursion:
// the tree is as deep as its reader allows (kMaxPackageDepth).
void checkPackage(ZxPathCheck& check, ZxJobPreflight& job, const ZxString& compact,
                  const std::string& prefix) {
  if (compact.isEmpty()) return;
  std::unique_ptr<PackageNode, NodeRelease> tree(readCompact(compact));
  if (!tree) return;
  struct Pending {
    const PackageNode* node;
    std::string key;
  };
  std::vector<Pending> stack{{tree.get(), prefix}};
  while (!stack.empty()) {
    Pending next = std::move(stack.back());
    stack.pop_back();
    const PackageNode* node = next.node;
    if (node->childCount() == 0) {
      if (node->hasValue()) check.check(job, next.key, ZxString(node->value(), node->valueLength()));
      continue;
    }
    for (int i = node->childCount(); i-- > 0;) {
      const PackageNode* child = node->childAt(i);
      if (!child) continue;
      std::string key = next.key;
      if (child->hasName())
        key.append(".").append(child->name(), static_cast<size_t>(child->nameLength()));
      else
        key.append("[").append(std::to_string(i)).append("]");
      stack.push_back(Pending{child, std::move(key)});
    }
  }
}

std::string mebibytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

void checkRequestSizes(ZxPreflightReport& report) {
  bool eachFits = true;
  ZxJobPreflight* last = nullptr;
  int top = 0;
  for (ZxJobPreflight& job : report.jobs) {
    if (job.parent != -1) continue;  // a child travels inside its parent
    last = &job;
    // The report's own copy of the job (the entry's is the same job, read only).
    ZxJob* completed = report.completed.get(top++);
    if (!completed) continue;
    const int64_t size = packedJobSize(*completed);
    if (size <= kMaxRequestBytes) continue;
    eachFits = false;
    addFinding(job, ZxFindingLevel::kError, "request.too_large", "",
               "The job is " + mebibytes(size) + " packed, more than the " + mebibytes(kMaxRequestBytes) +
                   " one request may carry.");
  }
  ZxString error;
  if (eachFits && last && !checkRequestSize(report.completed, error))
    addFinding(*last, ZxFindingLevel::kError, "request.too_large", "",
               std::string(error.c_str(), static_cast<size_t>(error.length())) + ".");
}

}  // namespace

bool runPreflight(ZxCall& call, const ZxJobList& jobs, ZxPreflightReport& report,
                  const ZxPreflightOptions& options) {
  if (!preflight(call, jobs, report)) return false;
  return call.run([&] {
    ZxPathCheck check(options);
    for (ZxJobPreflight& job : report.jobs) {
      checkPackage(check, job, job.job->data(), "package");
      const ZxWorkList& agenda = job.job->agenda();
      for (int i = 0; i < agenda.count(); ++i)
        if (const ZxWork* work = agenda.get(i))
          checkPackage(check, job, work->data(), "agenda[" + std::to_string(i) + "].package");
      if (call.cancelled()) return false;
    }
    checkRequestSizes(report);
    return true;
  });
}

}  // namespace zx

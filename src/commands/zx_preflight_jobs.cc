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

std::string text(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// Each job too large for one request on its own, else the jobs together when
// they are: the same check, words and figures as submit's.
void checkRequestSizes(ZxPreflightReport& report) {
  std::vector<ZxJobPreflight*> tops;  // the jobs sent, in order; a child travels inside its parent
  for (ZxJobPreflight& job : report.jobs)
    if (job.parent == -1) tops.push_back(&job);
  if (tops.empty()) return;
  bool eachReported = false;
  ZxString error;
  const bool fits = checkRequestSize(report.completed, error, [&](int i, const ZxString& line) {
    if (i < 0 || static_cast<size_t>(i) >= tops.size()) return;
    eachReported = true;
    // "job 2 is 20.5 MiB packed, ..." becomes "The job is 20.5 MiB packed, ...".
    std::string sentence = text(line);
    const size_t is = sentence.find(" is ");
    if (is != std::string::npos) sentence = "The job" + sentence.substr(is);
    addFinding(*tops[static_cast<size_t>(i)], ZxFindingLevel::kError, "request.too_large", "",
               sentence + ".");
  });
  if (!fits && !eachReported)
    addFinding(*tops.back(), ZxFindingLevel::kError, "request.too_large", "", text(error) + ".");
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

// zxarchivejob: writes a job hash to a file in the binary form.
#include "plugin/zx_archivejob_command.h"

#include <maya/MString.h>

#include <memory>
#include <new>

#include "commands/zx_job_hash.h"
#include "model/zx_job.h"
#include "plugin/zx_command_replies.h"
#include "serial/zx_pack.h"
#include "util/zx_string.h"

namespace zx {

void* zxArchivejob::creator() { return new (std::nothrow) zxArchivejob; }

// zxarchivejob file jobhash: builds the job from the hash, writes it to the
// file and answers the job hash of what was written. The file is replaced
// atomically and only ever as a regular file (os::writeFile): a path that
// names a folder, a named pipe or a device, that holds a NUL byte, or whose
// folder cannot be written "cannot be written", which gives success with an
// empty result and leaves whatever was there untouched.
MStatus zxArchivejob::doIt(const MArgList& args) {
  if (args.length() == 0) {
    displayError("You must specify both a filename and a job hash.");
    return MStatus::kFailure;
  }
  MStatus pathRead, hashRead;
  MString path = args.asString(0, &pathRead);
  MString hash = args.asString(1, &hashRead);
  if (pathRead != MStatus::kSuccess || hashRead != MStatus::kSuccess) return MStatus::kFailure;

  const ZxString hashText(hash.asChar(), static_cast<int>(hash.length()));
  ZxString malformed;
  if (!checkJobHash(hashText, malformed)) {
    displayError(MString(malformed.c_str(), malformed.length()));
    return MStatus::kFailure;
  }
  std::unique_ptr<ZxJob> job(hashToJob(hashText));
  if (!job) return MStatus::kFailure;  // out of memory: the command boundary says so
  // The whole MEL text, so that a NUL inside refuses the path rather than
  // cutting it short.
  if (job->writeFile(ZxString(path.asChar(), static_cast<int>(path.length())), ZxPack::kFormBinary) != 0) {
    ZxString written;
    if (jobToHash(job.get(), written)) appendToResult(MString(written.c_str(), written.length()));
  } else {
    setEmptyListResult();
  }
  return MStatus::kSuccess;
}

}  // namespace zx

// The answer the job list benchmarks decode: 10,000 jobs of 100 work items
// each, as a supervisor answers a query (about 365 MB packed), and the
// floor they are judged against: uncompress plus unpack of that reply.
#pragma once

#include <zlib.h>

#include <memory>
#include <string>

#include "commands/zx_package_tree.h"
#include "message/zx_message.h"
#include "model/zx_job.h"
#include "net/zx_frame.h"
#include "serial/zx_writer.h"

namespace zx::bench {

constexpr int kJobs = 10000;
constexpr int kWorkItems = 100;
inline ZxString text(const char* prefix, int n) { return ZxString(prefix).appendInt(n); }

// A job with its data (`package`) and an agenda of frames with their
// command lines; `answered`, as the supervisor answers it: with the
// supervisor's bookkeeping, some frames rendered.
inline ZxJob* makeJob(int n, const ZxString& package, bool answered = true) {
  ZxJob* j = new ZxJob;
  j->setPriority(50);
  j->setName(text("seq040_shot", n % 500).append("_lighting_beauty_v012"));
  j->setCpus(8);
  j->setRequirements("host.os=\"linux\" and host.memory >= 32000 and host.processors >= 8");
  j->setPrototype("maya");
  j->setData(package);
  if (answered) {
    j->setId(100000 + n);
    j->setUser("alice.johnson");
    j->setDomain("STUDIO");
    j->setStatus(ZxStatus(336));
    j->setCluster("/lighting/feature");
    j->setLogpath(text("/studio/farm/logs/", 100000 + n));
    j->setTimeSubmit(ZxTime(850000000 + n));
    j->setTimeStart(ZxTime(850000100 + n));
  }
  for (int w = 0; w < kWorkItems; ++w) {
    ZxWork* item = new ZxWork;
    item->setName(ZxString().appendPadded(1001 + w, 4));
    item->setData(text("-s ", 1001 + w).append(" -e ").appendInt(1001 + w).append(" -b 1 -rl beauty"));
    if (answered) {
      item->setHost(text("render-node-", 100 + w % 64).append(".farm.studio.example"));
      item->setStatus(ZxStatus(w < 60 ? 16 : w < 68 ? 336 : 320));
      item->setAddress(ZxAddress(0x0A140000u + static_cast<uint32_t>(w % 64)));
      item->setPid(100000 + n);
      item->setId(w);
      if (w < 60) item->setResult(text("rendered 4 layers, peak memory 18234 MB, frame ", 1001 + w));
      item->setTimeStart(ZxTime(850000100 + w));
      if (w < 60) item->setTimeComplete(ZxTime(850000700 + w));
    }
    j->agenda().append(item);
  }
  return j;
}

struct Answer {
  std::string payload;  // the packed reply message
  std::string frame;    // as it travels
};

// A query's answer holding `list` (owned from here): packed, and framed.
inline Answer answerOf(ZxJobList* list) {
  Answer a;
  ZxMessage reply(101);
  reply.setContent(list);
  ZxWriter out;
  out.pack(reply);
  a.payload.assign(out.data(), static_cast<size_t>(out.used()));
  ZxByteBuffer frame;
  if (framing::encodeFrame(a.payload.data(), a.payload.size(), frame) == framing::kOk)
    a.frame.assign(frame.data(), frame.size());
  return a;
}

inline Answer makeAnswer() {
  const ZxString package = packageToCompact(
      "{scene /studio/projects/feature/seq040/shots/seq040_shot0420/lighting/maya/scenes/"
      "seq040_shot0420_lighting_v012.mb renderer arnold camera renderCam range 1001-1100 chunk 1}");
  ZxJobList* list = new ZxJobList;
  for (int i = 0; i < kJobs; ++i) list->append(makeJob(i, package));
  return answerOf(list);
}

// The floor: uncompress and unpack of a frame's data (`u` bytes
// uncompressed) into `reply`; true when it holds the whole list.
inline bool decodeFrame(const std::string& frame, size_t u, ZxMessage& reply) {
  if (frame.size() < static_cast<size_t>(framing::kHeaderSize)) return false;
  const Bytef* compressed = reinterpret_cast<const Bytef*>(frame.data() + framing::kHeaderSize);
  const uLong c = static_cast<uLong>(frame.size() - framing::kHeaderSize);
  std::unique_ptr<Bytef[]> out(new Bytef[u]);
  uLongf n = u;
  if (uncompress(out.get(), &n, compressed, c) != Z_OK || n != u) return false;
  reply.unpack(reinterpret_cast<const char*>(out.get()), static_cast<int>(n));
  const ZxJobList* list = dynamic_cast<const ZxJobList*>(reply.content());
  return list && list->count() == kJobs;
}

}  // namespace zx::bench

// Strings that a list decodes into its arena: every way a record or string
// can leave the list (copy, move, assignment, growth, the list's own copy
// and move, clear, destruction of the list first) leaves the caller with
// bytes of its own. AddressSanitizer sees any read of a freed arena.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "model/zx_job.h"
#include "model/zx_string_list.h"
#include "model/zx_work.h"
#include "serial/zx_pack_support.h"
#include "support/zx_test_strings.h"

using namespace zx;

namespace {

// Texts longer than the inline buffer, so that decoding shares them.
const char* const kHost = "render-node-042.farm.studio.example";
const char* const kData = "-s 1001 -e 1001 -b 1 -rl beauty";

zx::test::Bytes packedAgenda(int items) {
  ZxWorkList agenda;
  for (int i = 0; i < items; ++i) {
    auto* w = new ZxWork;
    w->setName(ZxString("frame").appendInt(i));
    w->setHost(kHost);
    w->setData(ZxString(kData).append(" #").appendInt(i));
    w->setId(i);
    agenda.append(w);
  }
  return zx::test::bytesOf(agenda);
}

std::unique_ptr<ZxWorkList> decodedAgenda(int items) {
  const zx::test::Bytes bytes = packedAgenda(items);
  auto list = std::make_unique<ZxWorkList>();
  EXPECT_EQ(list->unpack(bytes.data(), static_cast<int>(bytes.size())), ZxPack::kOk);
  EXPECT_EQ(list->count(), items);
  return list;
}

TEST(SharedStrings, DecodedItemsShareTheListsArenaAndShortTextsStayInline) {
  auto list = decodedAgenda(50);
  EXPECT_GT(list->sharedStringBytes(), 0);
  const ZxWork* w = list->get(7);
  EXPECT_TRUE(w->host().isShared());
  EXPECT_TRUE(w->data().isShared());
  EXPECT_FALSE(w->name().isShared());  // "frame7" fits the string itself
  EXPECT_EQ(str(w->data()), std::string(kData) + " #7");
  // The texts of fifty items take a few blocks, not one allocation each,
  // and not much more room than their bytes.
  EXPECT_LT(list->sharedStringBytes(), 2 * list->sharedStringTextBytes() + 1024);
}

TEST(SharedStrings, EveryEscapeOwnsItsBytesOnceTheListIsGone) {
  auto list = decodedAgenda(8);
  ZxWork copied(*list->get(0));
  ZxWork moved(std::move(*list->get(1)));
  ZxWork assigned;
  assigned = *list->get(2);
  ZxString hostCopy(list->get(3)->host());
  ZxString hostMoved(std::move(const_cast<ZxString&>(list->get(4)->host())));
  ZxWorkList listCopy(*list);
  ZxWorkList listMoved(std::move(*list));
  list.reset();  // the source list and everything it owned

  for (const ZxWork* w : {&copied, &moved, &assigned}) {
    EXPECT_FALSE(w->host().isShared());
    EXPECT_EQ(str(w->host()), kHost);
  }
  EXPECT_EQ(str(copied.data()), std::string(kData) + " #0");
  EXPECT_EQ(str(moved.data()), std::string(kData) + " #1");
  EXPECT_EQ(str(assigned.data()), std::string(kData) + " #2");
  EXPECT_FALSE(hostCopy.isShared());
  EXPECT_FALSE(hostMoved.isShared());
  EXPECT_EQ(str(hostCopy), kHost);
  EXPECT_EQ(str(hostMoved), kHost);
  // The copied list owns its strings; the moved one took the arena along.
  ASSERT_EQ(listCopy.count(), 8);
  ASSERT_EQ(listMoved.count(), 8);
  EXPECT_FALSE(listCopy.get(5)->host().isShared());
  EXPECT_TRUE(listMoved.get(5)->host().isShared());
  EXPECT_EQ(str(listCopy.get(5)->data()), std::string(kData) + " #5");
  EXPECT_EQ(str(listMoved.get(6)->data()), std::string(kData) + " #6");
}

TEST(SharedStrings, ChangesMoveAStringToItsOwnBuffer) {
  auto list = decodedAgenda(4);
  ZxWork* w = list->get(0);
  ZxString& host = const_cast<ZxString&>(w->host());
  host.append(".local");  // growth
  EXPECT_FALSE(host.isShared());
  w->setData("another text, long enough to leave the inline buffer");  // assignment
  EXPECT_FALSE(w->data().isShared());
  ZxString& secret = const_cast<ZxString&>(list->get(1)->host());
  secret.setSecure(true);  // a secret never stays where it cannot be wiped
  EXPECT_FALSE(secret.isShared());
  EXPECT_TRUE(secret.isSecure());
  ZxString& inPlace = const_cast<ZxString&>(list->get(2)->host());
  inPlace.setCharAt(0, 'R');  // a change in place stays in the arena
  EXPECT_TRUE(inPlace.isShared());
  const std::string grown = str(host), assigned = str(w->data()), hidden = str(secret);
  list.reset();
  EXPECT_EQ(grown, std::string(kHost) + ".local");
  EXPECT_EQ(assigned, "another text, long enough to leave the inline buffer");
  EXPECT_EQ(hidden, kHost);
}

TEST(SharedStrings, ClearFreesTheArenaAndTheListDecodesAgain) {
  const zx::test::Bytes bytes = packedAgenda(20);
  ZxWorkList list;
  ASSERT_EQ(list.unpack(bytes.data(), static_cast<int>(bytes.size())), ZxPack::kOk);
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.sharedStringBytes(), 0);
  ASSERT_EQ(list.unpack(bytes.data(), static_cast<int>(bytes.size())), ZxPack::kOk);
  ASSERT_EQ(list.count(), 20);
  EXPECT_EQ(str(list.get(19)->data()), std::string(kData) + " #19");
  // Decoding into a list that holds items appends, into the same arena.
  ASSERT_EQ(list.unpack(bytes.data(), static_cast<int>(bytes.size())), ZxPack::kOk);
  ASSERT_EQ(list.count(), 40);
  EXPECT_EQ(str(list.get(39)->data()), std::string(kData) + " #19");
}

TEST(SharedStrings, StringListsAndNestedListsOwnTheirOwnArenas) {
  ZxStringList strings;
  strings.add(kHost);
  strings.add("short");
  strings.add(kData);
  const zx::test::Bytes stringBytes = zx::test::bytesOf(strings);
  ZxJob job;
  job.setName("a job name longer than sixteen bytes");
  job.agenda().append(new ZxWork);
  job.agenda().get(0)->setHost(kHost);
  ZxJobList jobs;
  jobs.append(new ZxJob(job));
  const zx::test::Bytes jobBytes = zx::test::bytesOf(jobs);

  auto decodedStrings = std::make_unique<ZxStringList>();
  ASSERT_EQ(decodedStrings->unpack(stringBytes.data(), static_cast<int>(stringBytes.size())), ZxPack::kOk);
  EXPECT_TRUE(decodedStrings->get(0)->isShared());
  EXPECT_FALSE(decodedStrings->get(1)->isShared());
  ZxString taken(*decodedStrings->get(2));
  auto decodedJobs = std::make_unique<ZxJobList>();
  ASSERT_EQ(decodedJobs->unpack(jobBytes.data(), static_cast<int>(jobBytes.size())), ZxPack::kOk);
  // The job's strings sit in the job list's arena, its work items' in the
  // agenda's: a copy of the job takes both out.
  EXPECT_TRUE(decodedJobs->get(0)->name().isShared());
  EXPECT_TRUE(decodedJobs->get(0)->agenda().get(0)->host().isShared());
  ZxJob jobCopy(*decodedJobs->get(0));
  decodedStrings.reset();
  decodedJobs.reset();
  EXPECT_EQ(str(taken), kData);
  EXPECT_EQ(str(jobCopy.name()), "a job name longer than sixteen bytes");
  EXPECT_EQ(str(jobCopy.agenda().get(0)->host()), kHost);
}

}  // namespace

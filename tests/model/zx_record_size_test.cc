// The weight of records: a record holds its data and one table pointer,
// never encoding or decoding state, so a decoded answer of thousands of
// jobs costs about what its bytes do.
#include <gtest/gtest.h>

#include "model/zx_address.h"
#include "model/zx_status.h"
#include "model/zx_time.h"
#include "model/zx_work.h"
#include "serial/zx_pack.h"
#include "util/zx_string.h"

using namespace zx;

namespace {

TEST(RecordSize, RecordsCarryNoCodecState) {
  EXPECT_EQ(sizeof(ZxPack), sizeof(void*));
  // One-number records: the number and the table pointer.
  EXPECT_LE(sizeof(ZxTime), 16u);
  EXPECT_LE(sizeof(ZxStatus), 16u);
  EXPECT_LE(sizeof(ZxAddress), 16u);
  // A string is its table pointer and 16 bytes; a work item is six of them
  // and twelve numbers, with nothing in between.
  if (sizeof(void*) == 8) {
    EXPECT_EQ(sizeof(ZxString), 24u);
    EXPECT_EQ(sizeof(ZxWork), 8u + 6 * 24u + 12 * 4u);
  }
}

}  // namespace

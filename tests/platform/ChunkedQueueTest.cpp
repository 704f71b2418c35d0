// Drawing-list chunks: records kept in order whether their chunks came from a reserve
// faulted in on another thread or were mapped on the spot.
#include "platform/ChunkedQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace perlido;

namespace {

struct Record {
    std::uint64_t serial;
    std::uint64_t filler[7];
};

constexpr std::size_t kPerChunk = kRecordChunkBytes / sizeof(Record);

void pushUpTo(ChunkedQueue<Record>& q, std::uint64_t& next, std::uint64_t last)
{
    for (; next < last; ++next) q.push_back(Record{next, {next, 0, 0, 0, 0, 0, 0}});
}

}  // namespace

// Lists filled before, during and after a reserve (and while a second one is asked for and
// ended) hold every record in order; chunks taken from a reserve outlive it.
TEST(ChunkedQueue, RecordsStayInOrderAcrossReserves)
{
    ChunkedQueue<Record> q;
    std::uint64_t next = 0, front = 0;
    pushUpTo(q, next, kPerChunk / 2);
    {
        std::optional<RecordChunkReserve> reserve;
        reserve.emplace(3);
        pushUpTo(q, next, 6 * kPerChunk);
        {
            const RecordChunkReserve second(5);  // does nothing while the first is in force
            pushUpTo(q, next, 8 * kPerChunk + 17);
        }
        for (; front < 3 * kPerChunk + 5; ++front) {
            ASSERT_EQ(q.front().serial, front);
            q.pop_front();
        }
        reserve.reset();
        pushUpTo(q, next, 10 * kPerChunk);
    }
    const RecordChunkReserve idle(0);  // nothing ahead: no reserve at all
    pushUpTo(q, next, 11 * kPerChunk + 1);
    ASSERT_EQ(q.size(), next - front);
    for (; !q.empty(); ++front) {
        ASSERT_EQ(q.front().serial, front);
        ASSERT_EQ(q.front().filler[0], front);
        q.pop_front();
    }
    EXPECT_EQ(front, next);
}

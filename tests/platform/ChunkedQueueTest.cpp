// Drawing-list chunks: records kept in order whether their chunks came from a reserve
// faulted in on another thread or were mapped on the spot.
#include "platform/ChunkedQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>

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

// While a job's pool is in force, chunks given back (a list emptied after every block, as
// in a file painted in its order, or a list painted and freed) are handed out again rather
// than mapped anew, and a reused chunk holds only the records stored since.
TEST(ChunkedQueue, ChunksGivenBackAreHandedOutAgainInAPool)
{
    const RecordChunkPool pool;
    std::set<const void*> chunks;
    {
        ChunkedQueue<Record> first;
        std::uint64_t next = 0;
        pushUpTo(first, next, 3 * kPerChunk);
        for (std::size_t k = 0; k < 3; ++k) chunks.insert(&first[k * kPerChunk]);
    }
    ChunkedQueue<Record> second;
    std::uint64_t next = 1000;
    pushUpTo(second, next, 1001);
    // The slot after the one record still holds what the first list stored there: the
    // chunk was not mapped (and cleared) anew.
    EXPECT_NE((&second.front())[1].serial, 0u);
    pushUpTo(second, next, 1000 + 3 * kPerChunk);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(chunks.count(&second[k * kPerChunk]), 1u);
    for (std::uint64_t at = 1000; !second.empty(); ++at) {
        ASSERT_EQ(second.front().serial, at);
        second.pop_front();
    }
    for (int block = 0; block < 1000; ++block) {
        second.push_back(Record{std::uint64_t(block), {}});
        second.push_back(Record{std::uint64_t(block) + 1, {}});
        ASSERT_EQ(chunks.count(&second.front()), 1u);
        ASSERT_EQ(second.front().serial, std::uint64_t(block));
        second.pop_front();
        second.pop_front();
    }
}

// Two writers and a reader at once: the reader only ever sees whole values.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "realtime/published.h"

namespace {

struct Coefficients {
    double c[6];
};

Coefficients make(double v) {
    Coefficients k{};
    for (double& x : k.c) x = v;
    return k;
}

TEST(PublishedThreads, NoTornValues) {
    Published<Coefficients> p(make(0));
    std::atomic<bool> stop{false};
    auto writer = [&](double base) {
        for (int i = 0; i < 20000; ++i) p.publish(make(base + i));
    };
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const Coefficients& k = p.current();
            for (double x : k.c)
                if (x != k.c[0]) torn.fetch_add(1);
        }
    });
    std::thread w1(writer, 1e6), w2(writer, 2e6);
    w1.join();
    w2.join();
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// Edits in place from two writers while the reader takes values: each edit
// starts from the newest value (the one the reader may be reading), so no
// writer loses the other's counts, and the reader sees each count only grow.
TEST(PublishedThreads, EditsBuildOnTheNewestWhileTheReaderReads) {
    struct Counts {
        long first = 0, second = 0;
        double check[4] = {};  // first + second in every element
    };
    Published<Counts> p;
    constexpr int kEdits = 20000;
    std::atomic<bool> stop{false};
    auto writer = [&](bool first) {
        for (int i = 0; i < kEdits; ++i)
            p.update([&](Counts& c) {
                ++(first ? c.first : c.second);
                for (double& x : c.check) x = double(c.first + c.second);
            });
    };
    std::atomic<int> bad{0};
    std::thread reader([&] {
        long first = 0, second = 0;
        while (!stop.load()) {
            const Counts& c = p.current();
            if (c.first < first || c.second < second) bad.fetch_add(1);
            for (double x : c.check)
                if (x != double(c.first + c.second)) bad.fetch_add(1);
            first = c.first, second = c.second;
        }
    });
    std::thread w1(writer, true), w2(writer, false);
    w1.join();
    w2.join();
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    const Counts last = p.latest();
    EXPECT_EQ(last.first, kEdits);
    EXPECT_EQ(last.second, kEdits);
    EXPECT_EQ(p.current().first + p.current().second, 2 * kEdits);
}

}  // namespace

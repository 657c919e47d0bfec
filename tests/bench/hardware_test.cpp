// The timer and the interrupt controllers on their own: what a program sees
// through their ports.
#include <gtest/gtest.h>

#include "bench/keyboard.h"
#include "bench/pic.h"
#include "bench/pit.h"

namespace bench {
namespace {

// Latches channel 0 at `now` and reads the two bytes, low first.
uint16_t latch_and_read(pit &p, uint64_t now) {
    p.out(0x43, 0x00, now);
    const uint8_t low = p.in(0x40, now);
    const uint8_t high = p.in(0x40, now + 1);
    return uint16_t(high << 8 | low);
}

// A timer with channel 0 wired to IRQ 0 of a pair of controllers of its
// own, the channel programmed at clock 0.
struct timer_on_irq0 {
    pic controllers;
    pit p{irq_line(controllers, 0)};
    timer_on_irq0(uint8_t mode, uint16_t reload) {
        p.out(0x43, uint8_t(0x30 | mode << 1), 0);  // channel 0, low then high byte
        p.out(0x40, uint8_t(reload), 0);
        p.out(0x40, uint8_t(reload >> 8), 0);
    }
    timer_on_irq0(const timer_on_irq0 &) = delete;
    // Was IRQ 0 raised since the last look?  It is taken and ended, so that
    // the next edge shows on its own.
    bool raised() {
        if (!(controllers.master().irr() & 1)) return false;
        controllers.acknowledge();
        controllers.out(0x20, 0x20);
        return true;
    }
};

TEST(pit_channel0, square_wave_counts_down_by_two_and_wraps_twice_per_tick) {
    timer_on_irq0 t(3, 0);  // reload 0 = 65536, as the BIOS sets it
    pit &p = t.p;
    EXPECT_EQ(latch_and_read(p, 0), 0x0000);
    EXPECT_EQ(latch_and_read(p, 1), 0xFFFE);
    EXPECT_EQ(latch_and_read(p, 1000), 65536 - 2000);
    EXPECT_EQ(latch_and_read(p, 32767), 2);
    EXPECT_EQ(latch_and_read(p, 32768), 0x0000);  // second half of the period
    EXPECT_EQ(latch_and_read(p, 32769), 0xFFFE);
    EXPECT_EQ(p.next_tick_after(0), 65536u);
    EXPECT_EQ(p.next_tick_after(65536), 2 * 65536u);
    EXPECT_EQ(p.ticks_before(65535), 0u);
    EXPECT_EQ(p.ticks_before(65536), 1u);
}

TEST(pit_channel0, rate_generator_counts_down_by_one_and_wraps_per_period) {
    timer_on_irq0 t(2, 1000);
    pit &p = t.p;
    EXPECT_EQ(latch_and_read(p, 0), 1000);
    EXPECT_EQ(latch_and_read(p, 999), 1);
    EXPECT_EQ(latch_and_read(p, 1000), 1000);
    EXPECT_EQ(latch_and_read(p, 1500), 500);
    EXPECT_EQ(p.next_tick_after(1500), 2000u);
    EXPECT_EQ(p.tick_after(1500, 3), 4000u);
    EXPECT_EQ(p.tick_after(2000, 1), 3000u) << "after a tick: the next one";
}

// IRQ 0 comes from the timer itself: one edge for each pass of the count,
// raised when time is advanced past it, never twice.
TEST(pit_channel0, advancing_raises_irq0_once_at_each_pass_of_the_count) {
    timer_on_irq0 t(2, 1000);
    EXPECT_EQ(t.p.next_irq(), 1000u);
    t.p.advance_to(999);
    EXPECT_FALSE(t.raised());
    t.p.advance_to(1000);
    EXPECT_TRUE(t.raised()) << "the edge at the end of the first pass";
    EXPECT_EQ(t.p.next_irq(), 2000u);
    t.p.advance_to(1000);
    t.p.advance_to(500);
    EXPECT_FALSE(t.raised()) << "the same moment again, or an earlier one, raises nothing";
    t.p.advance_to(2500);
    EXPECT_TRUE(t.raised());
    EXPECT_EQ(t.p.next_irq(), 3000u);
}

// A reload: the edges before the write come at the old rate (the write
// raises those still due), the next one a whole new count after the write.
TEST(pit_channel0, a_reload_raises_the_edges_due_before_it_and_moves_the_next) {
    timer_on_irq0 t(2, 1000);
    t.p.advance_to(1999);
    ASSERT_TRUE(t.raised());
    EXPECT_FALSE(t.p.out(0x40, uint8_t(300), 2500)) << "the low byte alone changes nothing yet";
    EXPECT_TRUE(t.raised()) << "the edge at 2000, due before the write";
    EXPECT_TRUE(t.p.out(0x40, uint8_t(300 >> 8), 2500)) << "the high byte moves the next edge from 3000";
    EXPECT_EQ(t.p.next_irq(), 2800u);
    EXPECT_EQ(t.p.ticks_before(2800), 3u);
    t.p.advance_to(2799);
    EXPECT_FALSE(t.raised());
    t.p.advance_to(2800);
    EXPECT_TRUE(t.raised());
    EXPECT_FALSE(t.p.out(0x42, 0x10, 2900)) << "a write to another channel leaves IRQ 0 where it was";
    EXPECT_EQ(t.p.next_irq(), 3100u);
}

TEST(pit_channel0, a_latched_count_holds_until_both_bytes_are_read) {
    timer_on_irq0 t(2, 50000);
    pit &p = t.p;
    p.out(0x43, 0x00, 100);                 // latched: 49900
    EXPECT_EQ(p.in(0x40, 5000), uint8_t(49900));
    p.out(0x43, 0x00, 6000);                // ignored: the first latch is not read out yet
    EXPECT_EQ(p.in(0x40, 7000), uint8_t(49900 >> 8));
    EXPECT_EQ(latch_and_read(p, 7000), 43000);
}

TEST(pit_channel0, read_back_reports_mode_and_access) {
    for (uint8_t mode : {2, 3}) {
        timer_on_irq0 t(mode, 0);
        pit &p = t.p;
        p.out(0x43, 0xE2, 10);  // read-back: status only, channel 0
        const uint8_t status = p.in(0x40, 10);
        EXPECT_EQ((status >> 1) & 7, mode);
        EXPECT_EQ((status >> 4) & 3, 3);
        EXPECT_EQ(latch_and_read(p, 10), mode == 3 ? 65536 - 20 : 65536 - 10) << "the count is unaffected";
    }
}

TEST(pit_speaker, timeline_records_tones_switched_by_port_61h) {
    pic controllers;
    pit p{irq_line(controllers, 0)};
    p.out(0x61, 0x03, 1000);                // gate on, but channel 2 not programmed yet
    p.out(0x43, 0xB6, 1001);
    p.out(0x42, 0xA9, 1002);                // 1193 = 1000 Hz
    p.out(0x42, 0x04, 1003);
    p.out(0x42, 0x55, 50000);               // retune to 2000 Hz (597)
    p.out(0x42, 0x02, 50001);
    p.out(0x61, 0x00, 90000);
    const auto &t = p.speaker();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(t[0].on);
    EXPECT_EQ(t[0].divisor, 1193);
    EXPECT_EQ(t[0].clock, 1003u);
    EXPECT_EQ(t[1].divisor, 597);
    EXPECT_EQ(t[1].clock, 50001u) << "the new count takes effect with its high byte";
    EXPECT_FALSE(t[2].on);
    EXPECT_EQ(t[2].clock, 90000u);
}

TEST(pic_pair, priority_in_service_and_eoi) {
    pic p;
    p.raise(1);
    p.raise(0);
    ASSERT_EQ(p.pending_vector(), 0x08) << "IRQ 0 has the highest priority";
    EXPECT_EQ(p.acknowledge(), 0x08);
    EXPECT_EQ(p.pending_vector(), -1) << "IRQ 1 waits while IRQ 0 is in service";
    p.out(0x20, 0x20);  // non-specific EOI
    EXPECT_EQ(p.pending_vector(), 0x09);
    EXPECT_EQ(p.acknowledge(), 0x09);
    p.raise(0);
    EXPECT_EQ(p.pending_vector(), 0x08) << "a higher priority interrupts a lower one in service";
    p.acknowledge();
    p.out(0x20, 0x20);                 // ends IRQ 0, the highest in service
    EXPECT_EQ(p.master().isr(), 0x02);
    p.out(0x20, 0x61);                 // specific EOI for IRQ 1
    EXPECT_EQ(p.master().isr(), 0x00);
}

TEST(pic_pair, mask_and_cascaded_irq11) {
    pic p;
    p.out(0x21, 0x01);  // mask IRQ 0
    p.raise(0);
    EXPECT_EQ(p.pending_vector(), -1);
    p.raise(11);
    ASSERT_EQ(p.pending_vector(), 0x73);
    EXPECT_EQ(p.acknowledge(), 0x73);
    EXPECT_EQ(p.master().isr(), 0x04) << "the cascade input is in service on the master";
    EXPECT_EQ(p.slave().isr(), 0x08);
    p.out(0x21, 0x00);
    EXPECT_EQ(p.pending_vector(), 0x08) << "IRQ 0 is above the cascade input";
    p.out(0xA0, 0x20);
    p.out(0x20, 0x20);
    EXPECT_EQ(p.slave().isr(), 0x00);
    // OCW3 selects IRR or ISR at the command port.
    p.out(0x20, 0x0A);
    EXPECT_EQ(p.in(0x20), 0x01);
    p.out(0x20, 0x0B);
    EXPECT_EQ(p.in(0x20), 0x00);
}

// The master runs fully nested: while the slave's request is in service on
// input 2, no other slave request gets through, a higher one neither; the
// slave's EOI alone does not end it there.  Sent to the master first, the
// EOI lets a higher slave request in before the slave's own EOI.
TEST(pic_pair, priority_and_eoi_through_both_controllers) {
    struct step {
        const char *what;
        uint16_t port;
        uint8_t eoi;
        int pending;  // vector, or -1
    };
    const struct {
        const char *name;
        std::vector<step> steps;
    } cases[] = {
        {"slave first, as the BIOS does",
         {{"slave EOI", 0xA0, 0x20, -1}, {"master EOI", 0x20, 0x20, 0x72}}},
        // IRQ 10 comes in on top of the unfinished IRQ 11.
        {"master first", {{"master EOI", 0x20, 0x20, 0x72}, {"slave EOI", 0xA0, 0x20, 0x72}}},
        {"specific EOIs",
         {{"slave EOI for input 3", 0xA0, 0x63, -1}, {"master EOI for input 2", 0x20, 0x62, 0x72}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pic p;
        p.raise(11);
        ASSERT_EQ(p.acknowledge(), 0x73);
        p.raise(10);  // higher than 11 on the slave
        p.raise(12);
        p.raise(3);
        EXPECT_EQ(p.pending_vector(), -1) << "all below the cascade input in service";
        p.raise(1);
        EXPECT_EQ(p.pending_vector(), 0x09) << "IRQ 1 is above it";
        EXPECT_EQ(p.acknowledge(), 0x09);
        p.out(0x20, 0x20);  // ends IRQ 1, the highest in service
        EXPECT_EQ(p.master().isr(), 0x04);
        for (const step &st : c.steps) {
            p.out(st.port, st.eoi);
            EXPECT_EQ(p.pending_vector(), st.pending) << st.what;
        }
        EXPECT_EQ(p.slave().isr(), 0);
        EXPECT_EQ(p.master().isr(), 0);
        EXPECT_EQ(p.acknowledge(), 0x72);
        p.out(0xA0, 0x20);
        p.out(0x20, 0x20);
        EXPECT_EQ(p.acknowledge(), 0x74) << "then IRQ 12, still on the slave";
        p.out(0xA0, 0x20);
        p.out(0x20, 0x20);
        EXPECT_EQ(p.acknowledge(), 0x0B) << "and IRQ 3 last";
    }
}

// What holds off the disk's IRQ 14 is what the pair does with it: nothing
// exactly when a request on it would be taken now.
TEST(pic_pair, what_holds_off_irq14_is_what_keeps_it_out) {
    const struct {
        const char *name;
        std::vector<int> in_service;  // IRQs taken, in this order, no EOI
        uint8_t master_mask, slave_mask;
        const char *held;
    } cases[] = {
        {"nothing", {}, 0, 0, ""},
        {"the timer's tick", {0}, 0, 0, "IRQ 0 is in service"},
        {"the keyboard", {1}, 0, 0, "IRQ 1 is in service"},
        {"a lower line on the master", {3}, 0, 0, ""},
        {"IRQ 11, above it on the slave", {11}, 0, 0, "IRQ 11 is in service"},
        {"IRQ 15, below it but on the same master line", {15}, 0, 0, "IRQ 15 is in service"},
        {"the slave's line masked", {}, 0x04, 0, "IRQ 2, the slave's line, is masked"},
        {"the disk's line masked", {}, 0, 0x40, "IRQ 14 is masked"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pic p;
        for (int irq : c.in_service) {
            p.raise(irq);
            ASSERT_GE(p.pending_vector(), 0);
            p.acknowledge();
        }
        p.out(0x21, c.master_mask);
        p.out(0xA1, c.slave_mask);
        EXPECT_EQ(p.holding_off(14), c.held);
        p.raise(14);
        EXPECT_EQ(p.pending_vector() == 0x76, std::string(c.held).empty());
    }
}

TEST(keyboard_keys, names_become_scan_codes_and_back) {
    struct { const char *name; std::vector<uint8_t> codes; } cases[] = {
        {"a", {0x1E, 0x9E}},
        {"U", {0x2A, 0x16, 0x96, 0xAA}},
        {"Enter", {0x1C, 0x9C}},
        {"Ctrl-C", {0x1D, 0x2E, 0xAE, 0x9D}},
        {"Ctrl-Break", {0x1D, 0x46, 0xC6, 0x9D}},
        {"F1", {0x3B, 0xBB}},
        {"Up", {0x48, 0xC8}},
        {"Right", {0x4D, 0xCD}},
    };
    for (const auto &c : cases) EXPECT_EQ(scan_codes_of(c.name), c.codes) << c.name;
    EXPECT_FALSE(scan_codes_of("NoSuchKey"));
    EXPECT_EQ(translate_make_code(0x16, shift_left)->ascii, 'U');
    EXPECT_EQ(translate_make_code(0x2E, shift_ctrl)->ascii, 3);
    EXPECT_EQ(translate_make_code(0x3B, 0)->ascii, 0);
    EXPECT_EQ(translate_make_code(0x3B, 0)->scan, 0x3B);
    EXPECT_EQ(translate_make_code(0x50, 0)->ascii, 0) << "Down: an extended key";
    EXPECT_EQ(translate_make_code(0x50, 0)->scan, 0x50);
}

}  // namespace
}  // namespace bench

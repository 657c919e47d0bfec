// Every effect between the programs, as one table of stories (story.h):
// each row is an install order and what follows it (breaks, keys, ticks,
// INT 73h), and an expectation that reads the moments the story kept.
//
// The programs meet only through the vector table, the INT 2Dh protocol and
// the one speaker: brkbell and tickhorn share a signature; an Armed brkwatch
// throws later INT 2Dh and INT 1Bh hooks out and does not pass breaks on;
// brkwatch and brkbell write their INT 08h vector back on a break and at
// unload, dropping later timer hooks; every tone switches the same speaker.
//
// IDHOLD holds a multiplex number while a program installs, so that
// tickhorn and brkbell can both be resident: the one started second installs
// below the first.  The bench's date is 15.03.2024.
#include "story.h"
#include "tests/support/text_files.h"

namespace cross_program {
namespace {

using test_support::divisor_of;
const std::string date_line = "15.03.2024\r\n";
// Each break is at the shell's prompt, where the shell waits inside DOS: a
// break line comes through the BIOS, and a break that nothing keeps is the
// kernel's, which shows "^C" and gives the shell a new line.
const std::string shell_break = "^C\r\n";
std::string english_prompt(int id, const std::string &sign) {
    return "ID " + std::to_string(id) + " is already used by " + sign + "\r\n[U]nload or terminate?\r\n";
}
std::string russian_prompt(int id) {
    return crlf(cp866("ID " + std::to_string(id) + " уже занят VYRD\nВыгрузить? (y/n)\n"));
}
const std::string english_unloaded = "Unloading\r\nSuccessfully\r\n";
const std::string english_refused = "Unloading\r\nUnloading failed, nothing changed\r\n";
const std::string russian_unloaded = crlf(cp866("Выгружается...\nЗавершено\n"));
bool begins(const std::string &text, const std::string &with) { return text.rfind(with, 0) == 0; }
std::string installed_at(int id) { return "Installed successfully with id " + std::to_string(id) + ","; }
std::string brkbell_at(int id) { return "ID=" + std::to_string(id) + ","; }

double ms_between(const change &a, const change &b) { return double(b.clock - a.clock) * 1000.0 / double(bench::pit_hz); }

// brkbell's beep and brkwatch's tone, from the change that switches it on
// to the one that ends it.
void expect_brkbell_beep(const change &on, const change &off) {
    EXPECT_EQ(on.divisor, divisor_of(1700));
    EXPECT_NEAR(ms_between(on, off), 100, 1);
}
void expect_brkwatch_tone(const change &on, const change &off) {
    EXPECT_EQ(on.divisor, divisor_of(1600));
    EXPECT_NEAR(ms_between(on, off), 1000, 100);
}

// The speaker as the changes leave it after tick t (on or off).
bool on_after_tick(const std::vector<change> &c, uint64_t t, bool before) {
    bool on = before;
    for (const auto &x : c)
        if (x.tick <= t) on = x.on;
    return on;
}

// Ticks raised but never served (the BIOS did not count them): a request
// that came again while interrupts stayed disabled is lost, and a beeper
// that counts ticks comes that much later.
uint64_t ticks_lost(const moment &from, const moment &to) {
    return (to.tick - from.tick) - (to.bios_ticks - from.bios_ticks);
}

// tickhorn's tone silenced by another program's at step `cut`: its next
// tone comes on its own cycle, 108 ticks after the one at step "tone" began,
// later only by the ticks lost in between.
void expect_tickhorn_back_on_its_cycle(story &s, const std::string &cut) {
    const auto first = s.changes("tickhorn", "tone");
    ASSERT_FALSE(first.empty());
    const auto after = s.changes(cut, "after");
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after[0].on);
    EXPECT_EQ(after[0].tick, first[0].tick + 108 + ticks_lost(s.at("tone"), s.at(cut)));
}

struct row {
    const char *name;
    std::vector<step> steps;
    void (*expect)(story &s);
};
void PrintTo(const row &r, std::ostream *os) { *os << r.name; }

const row rows[] = {
    // --- the shared signature, each order ----------------------------------
    {"tickhorn_finds_brkbell_past_another_signature_and_unloads_it_with_its_own_key",
     {start("idhold"), start("brkbell").as("brkbell"), answer("tickhorn", "y").as("brkbell's key"),
      answer("tickhorn", "u").as("unloaded"), start("tickhorn").as("tickhorn"), ctrl_break().as("break")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("brkbell").out, brkbell_at(1))) << s.at("brkbell").out;
         EXPECT_EQ(s.at("brkbell's key").out, english_prompt(1, "VYRD")) << "the starter's key counts";
         EXPECT_EQ(s.at("brkbell's key").vectors[0x1B], s.far_of("brkbell", "int1Bh_hdr"));
         EXPECT_EQ(s.at("unloaded").out, english_prompt(1, "VYRD") + english_unloaded);
         EXPECT_TRUE(s.gone("brkbell"));
         EXPECT_EQ(s.at("unloaded").vectors[0x1B], s.at("boot").vectors[0x1B]);
         EXPECT_EQ(s.at("unloaded").vectors[0x2D], s.far_of("idhold", "int2dh_hdr"));
         EXPECT_EQ(s.at("unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_TRUE(begins(s.at("tickhorn").out, installed_at(1))) << "the number is free again";
         for (const auto &c : s.changes("tickhorn", "break")) EXPECT_NE(c.divisor, divisor_of(1700)) << "no beep any more";
         EXPECT_EQ(s.at("break").shown, shell_break) << "nothing but the shell hears it";
     }},
    {"brkbell_finds_tickhorn_past_another_signature_and_unloads_it_with_its_own_key",
     {start("idhold"), start("tickhorn").as("tickhorn"), ticks(5).as("tone"), answer("brkbell", "u").as("tickhorn's key"),
      answer("brkbell", "y").as("unloaded"), ticks(120).as("gone"), start("brkbell").as("brkbell"),
      ctrl_break().as("break")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("tickhorn").out, installed_at(1))) << s.at("tickhorn").out;
         EXPECT_TRUE(s.at("tone").sounding);
         EXPECT_EQ(s.at("tickhorn's key").out, russian_prompt(1));
         EXPECT_EQ(s.at("tickhorn's key").vectors[0x08], s.far_of("tickhorn", "int08h_hdr"));
         EXPECT_EQ(s.at("unloaded").out, russian_prompt(1) + russian_unloaded);
         EXPECT_TRUE(s.gone("tickhorn"));
         EXPECT_EQ(s.at("unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_EQ(s.at("unloaded").vectors[0x2D], s.far_of("idhold", "int2dh_hdr"));
         EXPECT_FALSE(s.at("unloaded").sounding) << "tickhorn's unload silences its tone";
         EXPECT_TRUE(s.silent_between("unloaded", "gone"));
         EXPECT_TRUE(begins(s.at("brkbell").out, brkbell_at(1)));
         const auto beep = s.changes("brkbell", "break");
         ASSERT_EQ(beep.size(), 2u);
         expect_brkbell_beep(beep[0], beep[1]);
         EXPECT_EQ(s.at("break").shown, date_line + shell_break) << "passed on to the shell";
     }},

    // Both resident (brkbell at 01h, tickhorn below it at 00h): either one
    // started reaches the copy at 00h, whichever program it is.
    {"with_both_resident_either_start_reaches_the_copy_at_the_lowest_number",
     {start("idhold"), start("brkbell").as("brkbell"), answer("idhold", "u"), start("tickhorn").as("tickhorn"),
      answer("brkbell", "n").as("brkbell started"), answer("tickhorn", "x").as("tickhorn started"),
      answer("brkbell", "y").as("unloaded"), ask_unload(1).as("brkbell unloaded")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("brkbell").out, brkbell_at(1)));
         EXPECT_TRUE(begins(s.at("tickhorn").out, installed_at(0)));
         EXPECT_EQ(s.at("brkbell started").out, russian_prompt(0)) << "tickhorn's number, not its own";
         EXPECT_EQ(s.at("tickhorn started").out, english_prompt(0, "VYRD"));
         EXPECT_EQ(s.at("unloaded").out, russian_prompt(0) + russian_unloaded);
         EXPECT_TRUE(s.gone("tickhorn"));
         // tickhorn's hooks were first: the slot goes back to brkbell's header.
         EXPECT_EQ(s.at("unloaded").vectors[0x2D], s.far_of("brkbell", "int2dh_hdr"));
         EXPECT_EQ(s.at("brkbell unloaded").reply, 0xFF);
         EXPECT_EQ(s.at("brkbell unloaded").vectors, s.at("boot").vectors);
         EXPECT_EQ(s.at("brkbell unloaded").chain, s.at("boot").chain);
     }},

    // --- an Armed brkwatch throws later hooks out --------------------------
    {"armed_brkwatch_throws_out_brkbell_which_installs_again_until_a_break_disarms_it",
     {start("brkwatch"), start("brkbell").as("brkbell 1"), ticks(1).as("thrown out"), start("brkbell").as("brkbell 2"),
      ticks(1).as("thrown out again"), ctrl_break().as("break armed"), start("brkbell").as("brkbell 3"),
      ticks(5).as("kept"), ctrl_break().as("break disarmed"), answer("brkbell", "y").as("unloaded"),
      ask_unload(1).as("nobody at 1")},
     [](story &s) {
         const uint32_t watch2d = s.far_of("brkwatch", "int2dh_hdr"), watch1b = s.far_of("brkwatch", "int23h_hdr");
         for (const char *at : {"brkbell 1", "brkbell 2", "brkbell 3"})
             EXPECT_TRUE(begins(s.at(at).out, brkbell_at(1))) << at << ": another copy, not the prompt";
         for (const char *at : {"thrown out", "thrown out again"}) {
             EXPECT_EQ(s.at(at).vectors[0x2D], watch2d) << at;
             EXPECT_EQ(s.at(at).vectors[0x1B], watch1b) << at;
         }
         // Only brkwatch hears the break: its second, no beep.
         const auto armed = s.changes("thrown out again", "break armed");
         ASSERT_EQ(armed.size(), 2u);
         expect_brkwatch_tone(armed[0], armed[1]);
         EXPECT_EQ(s.at("break armed").shown, date_line) << "kept: no ^C";
         EXPECT_EQ(s.at("break armed").vectors[0x08], s.at("boot").vectors[0x08]) << "disarmed";
         // Disarmed: the third copy keeps its hooks, beeps and passes the break on to brkwatch.
         EXPECT_EQ(s.at("kept").vectors[0x2D], s.far_of("brkbell", "int2dh_hdr", 2));
         EXPECT_EQ(s.at("kept").vectors[0x1B], s.far_of("brkbell", "int1Bh_hdr", 2));
         const auto both = s.changes("kept", "break disarmed");
         ASSERT_EQ(both.size(), 4u);
         expect_brkbell_beep(both[0], both[1]);
         expect_brkwatch_tone(both[2], both[3]);
         EXPECT_EQ(s.at("break disarmed").shown, date_line + date_line) << "brkwatch keeps what brkbell passes on";
         EXPECT_EQ(s.at("break disarmed").out, "") << "both through the BIOS: the shell waits inside DOS";
         EXPECT_EQ(s.at("unloaded").out, russian_prompt(1) + russian_unloaded);
         EXPECT_TRUE(s.gone("brkbell", 2));
         EXPECT_EQ(s.at("unloaded").vectors[0x2D], watch2d);
         EXPECT_EQ(s.at("unloaded").vectors[0x1B], watch1b);
         // The two thrown-out copies stay resident, and nothing reaches them.
         EXPECT_TRUE(s.keeps_memory("brkbell", 0));
         EXPECT_TRUE(s.keeps_memory("brkbell", 1));
         EXPECT_EQ(s.at("nobody at 1").reply, 0x02) << "nobody claims the number";
     }},
    {"armed_brkwatch_throws_out_tickhorn_which_beeps_on_installs_again_and_is_dropped_by_the_break",
     {start("brkwatch"), start("tickhorn").as("tickhorn 1"), ticks(1).as("thrown out"), ticks(45),
      start("tickhorn").as("tickhorn 2"), ticks(80).as("two beepers"), ctrl_break().as("break"), ticks(150).as("after"),
      start("tickhorn").as("tickhorn 3"), ticks(5).as("kept"), answer("tickhorn", "u").as("unloaded"),
      ask_unload(1).as("nobody at 1")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("tickhorn 1").out, installed_at(1)));
         EXPECT_EQ(s.at("thrown out").vectors[0x2D], s.far_of("brkwatch", "int2dh_hdr"));
         EXPECT_EQ(s.at("thrown out").vectors[0x08], s.far_of("tickhorn", "int08h_hdr")) << "the timer hook stays";
         EXPECT_TRUE(begins(s.at("tickhorn 2").out, installed_at(1))) << "another copy, not the prompt";
         // Each copy beeps in its own phase: the second's tone from its first
         // tick, then the first copy's next tone 108 ticks after its first.
         const auto first = s.changes("tickhorn 1", "thrown out");
         ASSERT_FALSE(first.empty());
         const auto two = s.changes("tickhorn 2", "two beepers");
         ASSERT_EQ(two.size(), 3u);
         EXPECT_TRUE(two[0].on);
         EXPECT_LE(two[0].tick, s.at("tickhorn 2").tick + 1);
         EXPECT_FALSE(two[1].on);
         EXPECT_EQ(two[1].tick - two[0].tick, 36u);
         EXPECT_TRUE(two[2].on);
         EXPECT_EQ(two[2].tick, first[0].tick + 108);
         // The break's prev8 drops both timer hooks: its tone, then silence for good.
         EXPECT_EQ(s.at("break").vectors[0x08], s.at("boot").vectors[0x08]);
         const auto brk = s.changes("two beepers", "break");
         ASSERT_EQ(brk.size(), 2u);
         EXPECT_EQ(brk[0].divisor, divisor_of(1600));
         EXPECT_FALSE(brk[1].on);
         EXPECT_TRUE(s.silent_between("break", "after"));
         // Disarmed, a third copy keeps its hooks and unloads.
         EXPECT_TRUE(begins(s.at("tickhorn 3").out, installed_at(1)));
         EXPECT_EQ(s.at("kept").vectors[0x2D], s.far_of("tickhorn", "int2dh_hdr", 2));
         EXPECT_EQ(s.at("kept").vectors[0x08], s.far_of("tickhorn", "int08h_hdr", 2));
         EXPECT_EQ(s.at("unloaded").out, english_prompt(1, "VYRD") + english_unloaded);
         EXPECT_TRUE(s.gone("tickhorn", 2));
         EXPECT_EQ(s.at("unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_EQ(s.at("unloaded").vectors[0x2D], s.far_of("brkwatch", "int2dh_hdr"));
         EXPECT_TRUE(s.keeps_memory("tickhorn", 0));
         EXPECT_TRUE(s.keeps_memory("tickhorn", 1));
         EXPECT_EQ(s.at("nobody at 1").reply, 0x02);
     }},

    // --- brkwatch after brkbell or tickhorn ---------------------------------
    {"brkwatch_after_brkbell_keeps_the_breaks_from_it_until_unloaded",
     {start("brkbell"), start("brkwatch").as("brkwatch"), ctrl_break().as("break"), ctrl_break().as("again"),
      answer("brkwatch", "u").as("unloaded"), ctrl_break().as("break after")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("brkwatch").out, installed_at(1)));
         for (const char *from : {"brkwatch", "break"}) {
             const char *to = std::string(from) == "brkwatch" ? "break" : "again";
             const auto t = s.changes(from, to);
             ASSERT_EQ(t.size(), 2u) << to;
             EXPECT_EQ(t[0].divisor, divisor_of(1600)) << to << ": no beep first";
             EXPECT_EQ(s.at(to).shown, date_line) << to;
         }
         EXPECT_EQ(s.at("unloaded").out, english_prompt(1, "QUENTAXORESIDENT") + english_unloaded);
         EXPECT_EQ(s.at("unloaded").vectors[0x1B], s.far_of("brkbell", "int1Bh_hdr"));
         EXPECT_EQ(s.at("unloaded").vectors[0x2D], s.far_of("brkbell", "int2dh_hdr"));
         EXPECT_EQ(s.at("unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         const auto beep = s.changes("unloaded", "break after");
         ASSERT_EQ(beep.size(), 2u);
         expect_brkbell_beep(beep[0], beep[1]);
         EXPECT_EQ(s.at("break after").shown, date_line + shell_break);
     }},
    {"brkbell_unloaded_under_an_armed_brkwatch_takes_its_timer_hook_away",
     {start("brkbell"), start("brkwatch").as("armed"), answer("brkbell", "y").as("unloaded"),
      start("hooker HDR 2D 1B").as("hooker"), ticks(5).as("kept"), ctrl_break().as("break")},
     [](story &s) {
         EXPECT_EQ(s.at("armed").vectors[0x08], s.far_of("brkwatch", "int8h"));
         EXPECT_EQ(s.at("unloaded").out, russian_prompt(0) + russian_unloaded);
         // Spliced out through brkwatch's headers; brkbell's prev8 puts back
         // the timer vector it found, which drops brkwatch's int8h.
         EXPECT_EQ(s.at("unloaded").vectors[0x2D], s.far_of("brkwatch", "int2dh_hdr"));
         EXPECT_EQ(s.at("unloaded").vectors[0x1B], s.far_of("brkwatch", "int23h_hdr"));
         EXPECT_EQ(s.machine().cpu().read32(s.linear_of("brkwatch", "int2dh_hdr") + bench::hook_prev_offset), s.at("boot").vectors[0x2D]);
         EXPECT_EQ(s.machine().cpu().read32(s.linear_of("brkwatch", "int23h_hdr") + bench::hook_prev_offset), s.at("boot").vectors[0x1B]);
         EXPECT_EQ(s.at("unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         const uint32_t headers = s.far_of("hooker", "headers");
         EXPECT_EQ(s.at("kept").vectors[0x2D], headers) << "nothing rewrites the vectors any more";
         EXPECT_EQ(s.at("kept").vectors[0x1B], headers + 17);
         // HOOKER passes the break on to brkwatch.
         const auto t = s.changes("kept", "break");
         ASSERT_EQ(t.size(), 2u);
         EXPECT_EQ(t[0].divisor, divisor_of(1600));
         EXPECT_EQ(s.at("break").shown, date_line);
     }},
    {"brkwatch_after_tickhorn_passes_each_tick_on_and_an_armed_int8h_refuses_tickhorn_unload",
     {start("tickhorn").as("tickhorn"), start("brkwatch").as("brkwatch"), ticks(330).as("cycles"),
      answer("tickhorn", "u").as("refused"), ask_unload(0).as("refused reply"), ticks(120).as("still beeping"),
      ctrl_break().as("break"), answer("tickhorn", "u").as("unloaded")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("brkwatch").out, installed_at(1)));
         EXPECT_EQ(s.at("brkwatch").vectors[0x08], s.far_of("brkwatch", "int8h"));
         EXPECT_EQ(s.dword("brkwatch", "prev8"), s.far_of("tickhorn", "int08h_hdr"));
         // 36 ticks on, 72 off, through brkwatch's int8h.
         const auto c = s.changes("brkwatch", "cycles");
         ASSERT_GE(c.size(), 5u);
         for (size_t k = 1; k < c.size(); ++k) {
             EXPECT_EQ(c[k].on, !c[k - 1].on) << k;
             EXPECT_EQ(c[k].tick - c[k - 1].tick, c[k].on ? 72u : 36u) << k;
         }
         // int8h sits in front of tickhorn's header without one of its own:
         // the unload cannot walk the chain and is refused.
         EXPECT_EQ(s.at("refused").out, english_prompt(0, "VYRD") + english_refused);
         EXPECT_EQ(s.at("refused reply").reply, 0x01);
         EXPECT_FALSE(s.silent_between("refused reply", "still beeping"));
         EXPECT_EQ(s.at("break").vectors[0x08], s.far_of("tickhorn", "int08h_hdr")) << "prev8 is tickhorn's";
         EXPECT_EQ(s.at("unloaded").out, english_prompt(0, "VYRD") + english_unloaded);
         EXPECT_EQ(s.at("unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_EQ(s.at("unloaded").vectors[0x2D], s.far_of("brkwatch", "int2dh_hdr"));
         EXPECT_EQ(s.machine().cpu().read32(s.linear_of("brkwatch", "int2dh_hdr") + bench::hook_prev_offset), s.at("boot").vectors[0x2D]);
     }},
    {"brkwatch_unloaded_before_tickhorn_gives_the_timer_back_to_it",
     {start("tickhorn").as("tickhorn"), start("brkwatch"), ticks(20), answer("brkwatch", "u").as("brkwatch unloaded"),
      ticks(110).as("beeping"), answer("tickhorn", "u").as("tickhorn unloaded")},
     [](story &s) {
         EXPECT_EQ(s.at("brkwatch unloaded").out, english_prompt(1, "QUENTAXORESIDENT") + english_unloaded);
         EXPECT_EQ(s.at("brkwatch unloaded").vectors[0x08], s.far_of("tickhorn", "int08h_hdr"));
         EXPECT_EQ(s.at("brkwatch unloaded").vectors[0x2D], s.far_of("tickhorn", "int2dh_hdr"));
         const auto first = s.changes("tickhorn", "brkwatch unloaded");
         ASSERT_EQ(first.size(), 1u);
         // The unload drops only int8h, which lay in front of tickhorn: the
         // tone it came in sounds on to its own end.
         EXPECT_TRUE(s.at("brkwatch unloaded").sounding);
         const auto after = s.changes("brkwatch unloaded", "beeping");
         ASSERT_FALSE(after.empty());
         EXPECT_FALSE(after[0].on);
         EXPECT_EQ(after[0].tick, first[0].tick + 36);
         bool next_tone = false;
         for (const auto &c : after)
             if (c.on && c.tick == first[0].tick + 108) next_tone = true;
         EXPECT_TRUE(next_tone) << "tickhorn's next cycle, on time";
         EXPECT_EQ(s.at("tickhorn unloaded").out, english_prompt(0, "VYRD") + english_unloaded);
         EXPECT_EQ(s.at("tickhorn unloaded").vectors, s.at("boot").vectors);
         EXPECT_EQ(s.at("tickhorn unloaded").chain, s.at("boot").chain);
     }},

    // --- prev8 drops later timer hooks --------------------------------------
    {"brkbell_break_drops_a_later_tickhorn_its_beep_silencing_the_tone",
     {start("idhold"), start("brkbell"), answer("idhold", "u"), start("tickhorn").as("tickhorn"), ticks(5).as("tone"),
      ctrl_break().as("break"), ticks(150).as("frozen"), answer("tickhorn", "u").as("refused"),
      ask_unload(0).as("refused reply"), ask_unload(1).as("brkbell unloaded")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("tickhorn").out, installed_at(0)));
         EXPECT_TRUE(s.at("tone").sounding);
         EXPECT_EQ(s.at("tone").divisor, divisor_of(2000));
         const auto t = s.changes("tone", "break");
         ASSERT_EQ(t.size(), 2u);
         EXPECT_TRUE(t[0].on);
         EXPECT_EQ(t[0].divisor, divisor_of(1700)) << "the beep retunes the tone";
         EXPECT_FALSE(t[1].on);
         EXPECT_EQ(s.at("break").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_TRUE(s.silent_between("break", "frozen")) << "tickhorn's beeper no longer runs";
         EXPECT_EQ(s.at("refused").out, english_prompt(0, "VYRD") + english_refused);
         EXPECT_EQ(s.at("refused reply").reply, 0x01);
         EXPECT_EQ(s.at("brkbell unloaded").reply, 0xFF);
         EXPECT_TRUE(s.gone("brkbell"));
         EXPECT_FALSE(s.gone("tickhorn"));
         EXPECT_EQ(s.at("brkbell unloaded").vectors[0x2D], s.far_of("tickhorn", "int2dh_hdr"));
     }},
    // An unload whose prev8 drops a later tickhorn in its tone silences the
    // speaker, as the break does: the dropped beeper would never switch it off.
    {"brkbell_unload_drops_a_later_tickhorn_and_silences_its_tone",
     {start("idhold"), start("brkbell"), answer("idhold", "u"), start("tickhorn"), ticks(5).as("tone"),
      ask_unload(1).as("brkbell unloaded"), ticks(150).as("frozen"), answer("tickhorn", "u").as("refused")},
     [](story &s) {
         EXPECT_TRUE(s.at("tone").sounding);
         EXPECT_EQ(s.at("brkbell unloaded").reply, 0xFF);
         EXPECT_EQ(s.at("brkbell unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_FALSE(s.at("brkbell unloaded").sounding) << "the tone stops at the unload";
         EXPECT_TRUE(s.silent_between("brkbell unloaded", "refused"));
         EXPECT_EQ(s.at("refused").out, english_prompt(0, "VYRD") + english_refused);
     }},
    {"brkwatch_unload_drops_a_tickhorn_installed_after_the_disarm_and_silences_its_tone",
     {start("brkwatch"), ctrl_break().as("disarmed"), start("tickhorn").as("tickhorn"), ticks(5).as("tone"),
      answer("brkwatch", "u").as("brkwatch unloaded"), ticks(150).as("frozen"), start("idhold"),
      answer("tickhorn", "u").as("refused")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("tickhorn").out, installed_at(1)));
         EXPECT_TRUE(s.at("tone").sounding);
         EXPECT_EQ(s.at("brkwatch unloaded").out, english_prompt(0, "QUENTAXORESIDENT") + english_unloaded);
         EXPECT_EQ(s.at("brkwatch unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_EQ(s.at("brkwatch unloaded").vectors[0x2D], s.far_of("tickhorn", "int2dh_hdr"));
         EXPECT_FALSE(s.at("brkwatch unloaded").sounding) << "the tone stops at the unload";
         EXPECT_TRUE(s.silent_between("brkwatch unloaded", "refused"));
         EXPECT_EQ(s.at("refused").out, english_prompt(1, "VYRD") + english_refused);
     }},
    // Armed, brkwatch threw tickhorn's INT 2Dh hook out but not its timer hook.
    {"armed_brkwatch_unload_drops_a_later_tickhorn_and_silences_its_tone",
     {start("brkwatch"), start("tickhorn").as("tickhorn"), ticks(5).as("tone"),
      answer("brkwatch", "u").as("brkwatch unloaded"), ticks(150).as("frozen")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("tickhorn").out, installed_at(1)));
         EXPECT_TRUE(s.at("tone").sounding);
         EXPECT_EQ(s.at("brkwatch unloaded").out, english_prompt(0, "QUENTAXORESIDENT") + english_unloaded);
         EXPECT_EQ(s.at("brkwatch unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_FALSE(s.at("brkwatch unloaded").sounding) << "the tone stops at the unload";
         EXPECT_TRUE(s.silent_between("brkwatch unloaded", "frozen"));
     }},
    // A tickhorn installed before brkbell lies behind its prev8: the unload
    // drops nothing, and the tone runs its full 36 ticks.
    {"brkbell_unload_keeps_an_earlier_tickhorn_in_its_tone",
     {start("idhold"), start("tickhorn").as("tickhorn"), answer("idhold", "u"), start("brkbell"), ticks(3).as("tone"),
      ask_unload(0).as("brkbell unloaded"), ticks(120).as("after")},
     [](story &s) {
         EXPECT_EQ(s.at("brkbell unloaded").reply, 0xFF);
         EXPECT_EQ(s.at("brkbell unloaded").vectors[0x08], s.far_of("tickhorn", "int08h_hdr"));
         EXPECT_TRUE(s.at("brkbell unloaded").sounding) << "the tone sounds on";
         const auto first = s.changes("tickhorn", "tone");
         ASSERT_FALSE(first.empty());
         const auto after = s.changes("tone", "after");
         ASSERT_GE(after.size(), 2u);
         EXPECT_FALSE(after[0].on);
         EXPECT_EQ(after[0].tick, first[0].tick + 36) << "the tone's own end";
         EXPECT_TRUE(after[1].on);
         EXPECT_EQ(after[1].tick, first[0].tick + 108);
     }},
    // memregs saved int8h before the break and puts it back at its end; int8h
    // only passes the ticks on from the first break on.
    {"brkwatch_break_drops_a_waiting_memregs_beeper_and_the_int8h_memregs_puts_back_leaves_later_hooks",
     {start("brkwatch"), begin("memregs").as("memregs"), ticks(5).as("tone"), ctrl_break().as("break"),
      ticks(150).as("waiting"), key("x").as("ended"), start("hooker HDR 2D 1B"), ticks(2).as("kept"),
      start("tickhorn").as("tickhorn"), ticks(2), answer("tickhorn", "u").as("tickhorn unloaded")},
     [](story &s) {
         EXPECT_EQ(s.at("memregs").vectors[0x08], s.far_of("memregs", "Int08new"));
         EXPECT_TRUE(s.at("tone").sounding);
         const auto t = s.changes("tone", "break");
         ASSERT_EQ(t.size(), 2u);
         EXPECT_EQ(t[0].divisor, divisor_of(1600));
         EXPECT_FALSE(t[1].on);
         EXPECT_EQ(s.at("break").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_TRUE(s.silent_between("break", "waiting")) << "memregs's beeper is gone while it waits";
         EXPECT_EQ(s.machine().dos().exits().at(s.machine().dos().exits().size() - 2).code, 0);
         EXPECT_EQ(s.at("ended").vectors[0x08], s.far_of("brkwatch", "int8h")) << "put back";
         const uint32_t headers = s.far_of("hooker", "headers");
         EXPECT_EQ(s.at("kept").vectors[0x2D], headers);
         EXPECT_EQ(s.at("kept").vectors[0x1B], headers + 17);
         EXPECT_EQ(s.at("kept").bios_ticks - s.at("ended").bios_ticks, s.at("kept").tick - s.at("ended").tick)
             << "every tick goes on through int8h";
         // A later tickhorn keeps its multiplex hook: the next start finds it.
         EXPECT_TRUE(begins(s.at("tickhorn").out, installed_at(1))) << s.at("tickhorn").out;
         EXPECT_EQ(s.at("tickhorn unloaded").out, english_prompt(1, "VYRD") + english_unloaded);
         EXPECT_EQ(s.copies("tickhorn"), 1u);
         EXPECT_EQ(s.at("tickhorn unloaded").vectors[0x08], s.far_of("brkwatch", "int8h"));
     }},
    {"brkbell_break_reaches_a_waiting_memregs_as_its_key_and_memregs_end_puts_tickhorn_back",
     {start("idhold"), start("brkbell"), answer("idhold", "u"), start("tickhorn").as("tickhorn"), ticks(50),
      begin("memregs").as("memregs"), ticks(5).as("tone"), ctrl_break().as("break"), ticks(150).as("after"),
      answer("tickhorn", "u").as("unloaded")},
     [](story &s) {
         EXPECT_EQ(s.at("memregs").vectors[0x08], s.far_of("memregs", "Int08new"));
         EXPECT_TRUE(s.at("tone").sounding);
         const auto t = s.changes("tone", "break");
         ASSERT_GE(t.size(), 2u);
         EXPECT_EQ(t[0].divisor, divisor_of(1700));
         EXPECT_FALSE(t[1].on);
         // DOS hands the break to memregs's key read as Ctrl-C: memregs ends
         // normally and puts back the vector it found, tickhorn's header.
         EXPECT_TRUE(s.gone("memregs"));
         EXPECT_EQ(s.at("break").vectors[0x08], s.far_of("tickhorn", "int08h_hdr"));
         bool beeps_again = false;
         for (const auto &c : s.changes("break", "after")) beeps_again |= c.on && c.divisor == divisor_of(2000);
         EXPECT_TRUE(beeps_again);
         // Hooked again, tickhorn unloads as ever.
         EXPECT_EQ(s.at("unloaded").out, english_prompt(0, "VYRD") + english_unloaded);
         EXPECT_EQ(s.at("unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
     }},
    // brkbell alone would keep tickhorn (its prev8 is tickhorn's header), but
    // it passes the break on to a Disarmed brkwatch, whose prev8 is older.
    {"a_break_brkbell_passes_on_to_a_disarmed_brkwatch_drops_tickhorn_installed_between_them",
     {start("brkwatch"), ctrl_break().as("disarmed"), start("idhold"), start("tickhorn").as("tickhorn"),
      answer("idhold", "u"), start("brkbell").as("brkbell"), ticks(3).as("tone"), ctrl_break().as("break"),
      ticks(150).as("after")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("tickhorn").out, installed_at(2)));
         EXPECT_TRUE(begins(s.at("brkbell").out, brkbell_at(1)));
         EXPECT_EQ(s.dword("brkbell", "prev8"), s.far_of("tickhorn", "int08h_hdr"));
         EXPECT_TRUE(s.at("tone").sounding);
         const auto t = s.changes("tone", "break");
         ASSERT_EQ(t.size(), 4u) << "brkbell's beep, then brkwatch's tone";
         EXPECT_EQ(t[0].divisor, divisor_of(1700));
         EXPECT_EQ(t[2].divisor, divisor_of(1600));
         EXPECT_EQ(s.at("break").shown, date_line + date_line);
         EXPECT_EQ(s.at("break").out, "") << "both through the BIOS: the shell waits inside DOS";
         EXPECT_EQ(s.at("break").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_TRUE(s.silent_between("break", "after"));
     }},

    // --- a timer vector whose program was unloaded since ------------------
    // prev8 captured tickhorn's header; tickhorn is unloaded; the break and
    // the unload must not send INT 08h into the memory DOS took back.
    {"brkbell_does_not_write_back_the_timer_vector_of_a_tickhorn_unloaded_since",
     {start("idhold"), start("tickhorn").as("tickhorn"), answer("idhold", "u"), start("brkbell").as("brkbell"),
      ask_unload(1).as("tickhorn unloaded"), ctrl_break().as("break"), ask_unload(0).as("brkbell unloaded")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("brkbell").out, brkbell_at(0)));
         EXPECT_EQ(s.dword("brkbell", "prev8"), s.far_of("tickhorn", "int08h_hdr")) << "captured while tickhorn lived";
         EXPECT_EQ(s.at("tickhorn unloaded").reply, 0xFF);
         EXPECT_EQ(s.at("tickhorn unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_EQ(s.at("break").vectors[0x08], s.at("boot").vectors[0x08]) << "left as it is";
         const auto beep = s.changes("tickhorn unloaded", "break");
         ASSERT_EQ(beep.size(), 2u);
         EXPECT_EQ(beep[0].divisor, divisor_of(1700));
         EXPECT_EQ(s.at("brkbell unloaded").reply, 0xFF);
         EXPECT_EQ(s.at("brkbell unloaded").vectors, s.at("boot").vectors);
     }},
    {"brkwatch_does_not_write_back_the_timer_vector_of_a_tickhorn_unloaded_since",
     {start("tickhorn"), start("brkwatch"), ctrl_break().as("disarmed"), answer("tickhorn", "u").as("tickhorn unloaded"),
      ctrl_break().as("break"), start("idhold"), answer("brkwatch", "u").as("brkwatch unloaded")},
     [](story &s) {
         EXPECT_EQ(s.at("disarmed").vectors[0x08], s.far_of("tickhorn", "int08h_hdr"));
         EXPECT_EQ(s.at("tickhorn unloaded").out, english_prompt(0, "VYRD") + english_unloaded);
         EXPECT_EQ(s.at("tickhorn unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
         EXPECT_EQ(s.at("break").vectors[0x08], s.at("boot").vectors[0x08]) << "left as it is";
         const auto tone = s.changes("tickhorn unloaded", "break");
         ASSERT_EQ(tone.size(), 2u);
         EXPECT_EQ(tone[0].divisor, divisor_of(1600));
         EXPECT_EQ(s.at("brkwatch unloaded").out, english_prompt(1, "QUENTAXORESIDENT") + english_unloaded);
         EXPECT_EQ(s.at("brkwatch unloaded").vectors[0x08], s.at("boot").vectors[0x08]);
     }},

    // --- two beepers, one speaker -------------------------------------------
    {"memregs_and_tickhorn_step_in_chain_order_within_a_tick_and_memregs_end_silences_both",
     {start("tickhorn"), ticks(10), begin_on_tone_end("memregs").as("memregs"), ticks(190).as("both"),
      key("x").as("ended"), ticks(120).as("after")},
     [](story &s) {
         const uint64_t first = s.hook_tick() + 1;  // memregs's first tick, tickhorn's tone end
         const auto c = s.changes("memregs", "both");
         // Within that tick tickhorn's step (nosound) comes before memregs's (sound).
         std::vector<change> in_first;
         for (const auto &x : c)
             if (x.tick == first) in_first.push_back(x);
         ASSERT_FALSE(in_first.empty());
         EXPECT_TRUE(in_first.back().on);
         if (in_first.size() > 1) EXPECT_FALSE(in_first.front().on);
         // Tick by tick: tickhorn steps first, memregs second, each switching
         // the speaker only when its phase changes.
         struct beeper {
             int wait, state;
             int step() {  // -1 no change, 0 off, 1 on
                 int r = -1;
                 if (wait == 0) {
                     wait = (state ? 4 : 2) * 18;
                     state = !state;
                     r = state;
                 }
                 --wait;
                 return r;
             }
         } horn{0, 1}, regs{0, 0};
         bool on = s.at("memregs").sounding;
         for (uint64_t t = first; t < first + 190; ++t) {
             for (beeper *b : {&horn, &regs})
                 if (int r = b->step(); r >= 0) on = r;
             ASSERT_EQ(on_after_tick(c, t, s.at("memregs").sounding), on) << "tick " << t - first;
         }
         // The key comes in tickhorn's tone: memregs's nosound silences it,
         // and it comes back only at tickhorn's next change to a tone.
         EXPECT_TRUE(s.at("both").sounding);
         EXPECT_FALSE(s.at("ended").sounding);
         EXPECT_EQ(s.at("ended").vectors[0x08], s.far_of("tickhorn", "int08h_hdr"));
         const auto after = s.changes("ended", "after");
         ASSERT_FALSE(after.empty());
         EXPECT_TRUE(after[0].on);
         EXPECT_EQ(after[0].tick, first + 72 + 2 * 108);
     }},
    {"brkbell_beep_silences_an_earlier_tickhorn_tone_which_comes_back_with_the_next_cycle",
     {start("idhold"), start("tickhorn").as("tickhorn"), answer("idhold", "u"), start("brkbell").as("brkbell"),
      ticks(3).as("tone"), ctrl_break().as("break"), ticks(120).as("after")},
     [](story &s) {
         EXPECT_TRUE(begins(s.at("brkbell").out, brkbell_at(0)));
         EXPECT_TRUE(s.at("tone").sounding);
         const auto t = s.changes("tone", "break");
         ASSERT_EQ(t.size(), 2u);
         expect_brkbell_beep(t[0], t[1]);
         EXPECT_FALSE(t[1].on);
         EXPECT_EQ(s.at("break").vectors[0x08], s.far_of("tickhorn", "int08h_hdr")) << "no later timer hook to drop";
         expect_tickhorn_back_on_its_cycle(s, "break");
     }},
    {"brkwatch_tone_silences_an_earlier_tickhorn_tone_which_comes_back_with_the_next_cycle",
     {start("tickhorn").as("tickhorn"), start("brkwatch"), ticks(3).as("tone"), ctrl_break().as("break"),
      ticks(120).as("after")},
     [](story &s) {
         EXPECT_TRUE(s.at("tone").sounding);
         const auto t = s.changes("tone", "break");
         ASSERT_EQ(t.size(), 2u);
         expect_brkwatch_tone(t[0], t[1]);
         EXPECT_FALSE(t[1].on);
         EXPECT_EQ(s.at("break").vectors[0x08], s.far_of("tickhorn", "int08h_hdr"));
         expect_tickhorn_back_on_its_cycle(s, "break");
     }},
    // regsnap's own Ctrl-C gives the date and a second at 1600 Hz: it
    // retunes tickhorn's tone and silences it.
    {"regsnap_tone_silences_a_tickhorn_tone_which_comes_back_with_the_next_cycle",
     {start("tickhorn").as("tickhorn"), ticks(3).as("tone"), run("regsnap").as("regsnap"), ticks(120).as("after")},
     [](story &s) {
         EXPECT_TRUE(s.at("tone").sounding);
         const auto t = s.changes("tone", "regsnap");
         ASSERT_EQ(t.size(), 2u);
         EXPECT_TRUE(t[0].on);
         EXPECT_EQ(t[0].divisor, divisor_of(1600));
         EXPECT_NEAR(ms_between(t[0], t[1]), 1000, 60);
         EXPECT_FALSE(t[1].on);
         expect_tickhorn_back_on_its_cycle(s, "regsnap");
     }},
    // A Ctrl-Break in regsnap's tone: brkbell's beep retunes and cuts it,
    // its line goes to the screen, and the break goes on to DOS, which holds
    // it: regsnap writes nothing after its tone, so no second date and tone
    // from it.
    {"brkbell_beep_cuts_regsnap_tone",
     {start("brkbell").as("brkbell"), run_with_break("regsnap", 300).as("regsnap")},
     [](story &s) {
         const auto t = s.changes("brkbell", "regsnap");
         ASSERT_EQ(t.size(), 3u);
         EXPECT_EQ(t[0].divisor, divisor_of(1600));
         EXPECT_EQ(t[1].divisor, divisor_of(1700));
         EXPECT_NEAR(ms_between(t[0], t[1]), 300, 60);
         EXPECT_FALSE(t[2].on);
         EXPECT_NEAR(ms_between(t[1], t[2]), 100, 1);
         const std::string &out = s.at("regsnap").shown;
         size_t lines = 0;
         for (size_t at = 0; (at = out.find(date_line, at)) != std::string::npos; at += date_line.size()) ++lines;
         EXPECT_EQ(lines, 2u) << "regsnap's and brkbell's\n" << out;
     }},
    // irqtone's 5 seconds span two of tickhorn's changes: tickhorn's end of
    // tone cuts irqtone's tone, and irqtone's nosound cuts tickhorn's next.
    {"irqtone_and_tickhorn_cut_each_other_tones",
     {start("tickhorn").as("tickhorn"), start("irqtone"), ticks(25).as("tone"), raise73(200).as("int73")},
     [](story &s) {
         const auto first = s.changes("tickhorn", "tone");
         ASSERT_FALSE(first.empty());
         const uint64_t t0 = first[0].tick;
         const auto c = s.changes("tone", "int73");
         ASSERT_GE(c.size(), 5u);
         EXPECT_TRUE(c[0].on);
         EXPECT_EQ(c[0].divisor, divisor_of(12000)) << "irqtone retunes tickhorn's tone";
         ASSERT_GT(c[0].tick, t0 + 17) << "irqtone's tone ends after tickhorn's next starts";
         ASSERT_LT(c[0].tick, t0 + 36);
         EXPECT_FALSE(c[1].on);
         EXPECT_EQ(c[1].tick, t0 + 36) << "tickhorn's end of tone";
         EXPECT_TRUE(c[2].on);
         EXPECT_EQ(c[2].divisor, divisor_of(2000));
         EXPECT_EQ(c[2].tick, t0 + 108);
         EXPECT_FALSE(c[3].on);
         EXPECT_NEAR(ms_between(c[0], c[3]), 5000, 2) << "irqtone's nosound";
         EXPECT_TRUE(c[4].on);
         EXPECT_EQ(c[4].tick, t0 + 216);
     }},

    // A break while irqtone's handler sounds (it enables interrupts for its
    // tone): brkbell's beep retunes and cuts the tone; irqtone waits out its
    // five seconds, finishes its texts and passes the interrupt on.
    {"a_break_during_irqtone_tone_cuts_it_and_irqtone_finishes",
     {start("irqtone"), start("brkbell"), raise73(20).as("tone"), ctrl_break().as("break"), ticks(100).as("done")},
     [](story &s) {
         EXPECT_TRUE(s.at("tone").sounding);
         EXPECT_EQ(s.at("tone").divisor, divisor_of(12000));
         const auto t = s.changes("tone", "done");
         ASSERT_EQ(t.size(), 2u) << "irqtone's own nosound finds the speaker off";
         expect_brkbell_beep(t[0], t[1]);
         EXPECT_EQ(s.at("break").shown, date_line);
         EXPECT_NE(s.machine().screen_text().find("...DONE"), std::string::npos) << s.machine().screen_text();
         EXPECT_EQ(s.machine().pic().slave().isr(), 0);
         EXPECT_EQ(s.machine().pic().master().isr(), 0);
     }},

    // --- irqtone among the resident programs -------------------------------
    {"two_irqtone_copies_answer_int73_among_the_residents_which_all_unload",
     {start("idhold"), start("tickhorn"), answer("idhold", "u"), start("irqtone"), start("brkbell"), start("brkwatch"),
      start("irqtone").as("installed"), raise73(200).as("int73"), answer("brkwatch", "u").as("brkwatch unloaded"),
      answer("brkbell", "y").as("brkbell unloaded"), start("idhold"), answer("tickhorn", "u").as("tickhorn unloaded"),
      answer("idhold", "u").as("all unloaded"), raise73(200).as("int73 again")},
     [](story &s) {
         auto tones_12000 = [&](const char *from, const char *to) {
             int n = 0;
             for (const auto &c : s.changes(from, to)) n += c.on && c.divisor == divisor_of(12000);
             return n;
         };
         EXPECT_EQ(s.at("installed").vectors[0x73], s.far_of("irqtone", "Handler", 1));
         EXPECT_EQ(tones_12000("installed", "int73"), 2) << "one tone of each copy";
         EXPECT_NEAR(double(s.at("int73").bios_ticks - s.at("installed").bios_ticks), 200, 1)
             << "every tick served, through brkwatch and tickhorn";
         EXPECT_EQ(s.machine().pic().slave().isr(), 0);
         EXPECT_EQ(s.machine().pic().master().isr(), 0);
         EXPECT_EQ(s.at("brkwatch unloaded").out, english_prompt(2, "QUENTAXORESIDENT") + english_unloaded);
         EXPECT_EQ(s.at("brkbell unloaded").out, russian_prompt(0) + russian_unloaded);
         EXPECT_EQ(s.at("tickhorn unloaded").out, english_prompt(1, "VYRD") + english_unloaded);
         for (uint8_t v : {0x08, 0x1B, 0x2D}) EXPECT_EQ(s.at("all unloaded").vectors[v], s.at("boot").vectors[v]) << int(v);
         EXPECT_TRUE(s.keeps_memory("irqtone", 0));
         EXPECT_TRUE(s.keeps_memory("irqtone", 1));
         EXPECT_EQ(tones_12000("all unloaded", "int73 again"), 2);
     }},
};

class CrossProgram : public test_support::program_bench, public ::testing::WithParamInterface<row> {};

TEST_P(CrossProgram, Story) {
    pc &m = boot({"TICKHORN.COM", "BRKBELL.COM", "BRKWATCH.COM", "MEMREGS.COM", "IRQTONE.COM", "REGSNAP.COM", "IDHOLD.COM",
                  "PROBE.COM", "HOOKER.COM"},
                 true);
    story s(m, GetParam().steps);
    if (HasFatalFailure()) return;
    GetParam().expect(s);
}

INSTANTIATE_TEST_SUITE_P(rows, CrossProgram, ::testing::ValuesIn(rows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cross_program

#include "bench/dos.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "bench/bios_data.h"
#include "bench/hex.h"
#include "bench/pc.h"

namespace bench {

namespace {

// PSP fields.
constexpr uint16_t psp_end_segment = 0x02;      // first segment past the program's block
constexpr uint16_t psp_terminate = 0x0A;        // INT 22h vector at start
constexpr uint16_t psp_ctrl_c = 0x0E;           // INT 23h vector at start
constexpr uint16_t psp_critical = 0x12;         // INT 24h vector at start
constexpr uint16_t psp_parent = 0x16;
constexpr uint16_t psp_jft = 0x18;              // 20 handle bytes
constexpr uint16_t psp_environment = 0x2C;
constexpr uint16_t psp_saved_stack = 0x2E;      // SS:SP of the program at its last EXEC
constexpr uint16_t psp_jft_size = 0x32;
constexpr uint16_t psp_jft_pointer = 0x34;
constexpr uint16_t jft_entries = 20;
constexpr uint8_t closed_handle = 0xFF;

constexpr uint16_t shell_environment_paragraphs = 0x10;
constexpr uint16_t shell_paragraphs = 0x40;      // PSP and stack of the shell

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

void set_low16(uint32_t &reg, uint16_t v) { reg = (reg & 0xFFFF0000u) | v; }
void set_low8(uint32_t &reg, uint8_t v) { reg = (reg & 0xFFFFFF00u) | v; }

}  // namespace

uint8_t days_in_month(uint16_t year, uint8_t month) {
    static const uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return uint8_t(days[month - 1] + (month == 2 && leap ? 1 : 0));
}

dos_clock clock_of_ticks(uint32_t ticks) {
    const uint64_t hundredths = uint64_t(ticks) * 65536 * 100 / pit_hz;
    return dos_clock{uint8_t(hundredths / 360000), uint8_t(hundredths / 6000 % 60),
                     uint8_t(hundredths / 100 % 60), uint8_t(hundredths % 100)};
}

uint32_t ticks_of_clock(const dos_clock &t) {
    const uint64_t hundredths = ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths;
    return uint32_t((hundredths * pit_hz + 6553600 - 1) / 6553600);  // the first tick at or after it
}

dos::dos(pc &machine, const std::filesystem::path &drive, dos_date date)
    : pc_(machine), memory_(machine.cpu()), files_(drive), date_(date) {}

uint8_t dos::indos() const { return pc_.cpu().read8(linear(data_segment, indos_offset)); }

void dos::boot() {
    cpu &c = pc_.cpu();
    const class rom &r = pc_.rom();
    pc_.set_vector(0x20, rom_segment, r.terminate);
    pc_.set_vector(0x21, rom_segment, r.dos);
    pc_.set_vector(0x22, rom_segment, r.program_return);
    pc_.set_vector(0x23, rom_segment, r.ctrl_c_default);
    pc_.set_vector(0x24, rom_segment, r.critical_error);
    pc_.set_vector(0x1B, rom_segment, r.dos_break);
    pc_.set_vector(0x00, rom_segment, r.divide_error);
    pc_.set_vector(0x28, rom_segment, r.iret_only);  // DOS idle hook
    pc_.set_vector(0x2D, rom_segment, r.iret_only);  // multiplex: nobody answers
    memory_.format(first_mcb, memory_top);

    // The shell: an environment and a PSP with its stack, like the command
    // interpreter that starts every program from the prompt.
    uint8_t error = 0;
    const uint16_t env = *memory_.allocate(shell_environment_paragraphs, 0, error);
    shell_psp_ = *memory_.allocate(shell_paragraphs, 0, error);
    for (uint16_t seg : {env, shell_psp_}) c.write16(linear(uint16_t(seg - 1), 1), shell_psp_);
    memory_.set_name(shell_psp_, "COMMAND");
    const std::string vars = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0';
    c.write(linear(env, 0), vars.data(), vars.size());
    build_psp(shell_psp_, uint16_t(shell_psp_ + shell_paragraphs), env, shell_psp_);
    for (uint16_t h = 0; h < 5; ++h) {
        c.write8(linear(shell_psp_, uint16_t(psp_jft + h)), dos_files::console_entry);
        files_.add_reference(dos_files::console_entry);
    }
    current_psp_ = shell_psp_;
    shell_stack_top_ = uint16_t(shell_paragraphs * 16 - 2);

    registers regs{};
    regs.cs = rom_segment;
    regs.ip = r.prompt;
    regs.ss = regs.ds = regs.es = shell_psp_;
    regs.esp = shell_stack_top_;
    regs.eflags = 0x0202;
    c.set_regs(regs);
}

// ---------------------------------------------------------------- processes

void dos::build_psp(uint16_t psp, uint16_t end, uint16_t env, uint16_t parent) {
    cpu &c = pc_.cpu();
    std::vector<uint8_t> p(256, 0);
    auto word = [&](uint16_t at, uint16_t v) { p[at] = uint8_t(v); p[at + 1] = uint8_t(v >> 8); };
    auto dword = [&](uint16_t at, uint32_t v) { word(at, uint16_t(v)); word(uint16_t(at + 2), uint16_t(v >> 16)); };
    p[0] = 0xCD; p[1] = 0x20;                       // INT 20h: a RET to offset 0 ends the program
    word(psp_end_segment, end);
    dword(psp_terminate, pc_.vector(0x22));
    dword(psp_ctrl_c, pc_.vector(0x23));
    dword(psp_critical, pc_.vector(0x24));
    word(psp_parent, parent);
    std::fill(p.begin() + psp_jft, p.begin() + psp_jft + jft_entries, closed_handle);
    word(psp_environment, env);
    word(psp_jft_size, jft_entries);
    dword(psp_jft_pointer, uint32_t(psp) << 16 | psp_jft);
    p[0x50] = 0xCD; p[0x51] = 0x21; p[0x52] = 0xCB;  // INT 21h; RETF
    std::fill(p.begin() + 0x5C, p.begin() + 0x80, 0);
    std::fill(p.begin() + 0x5D, p.begin() + 0x68, ' ');  // the two FCBs, blank
    std::fill(p.begin() + 0x6D, p.begin() + 0x78, ' ');
    p[0x80] = 0;                                     // empty command tail
    p[0x81] = 0x0D;
    c.write(linear(psp, 0), p.data(), p.size());
}

uint16_t dos::make_environment(const std::string &program_path, uint16_t owner) {
    cpu &c = pc_.cpu();
    // A copy of the shell's variables, then a count word of 1 and the program's path.
    const uint16_t shell_env = c.read16(linear(shell_psp_, psp_environment));
    std::string vars;
    for (uint32_t a = linear(shell_env, 0);; ++a) {
        const char ch = char(c.read8(a));
        vars += ch;
        if (ch == 0 && vars.size() >= 2 && vars[vars.size() - 2] == 0) break;
    }
    std::string block = vars + '\x01' + '\0' + program_path + '\0';
    uint8_t error = 0;
    const auto env = memory_.allocate(uint16_t((block.size() + 15) / 16), owner, error);
    if (!env) return 0;
    c.write(linear(*env, 0), block.data(), block.size());
    return *env;
}

bool dos::exec(const std::string &program, const std::string &stdin_file, const std::string &stdout_file) {
    cpu &c = pc_.cpu();
    if (!at_prompt_) { pc_.fail("cannot start " + program + ": a program is still running"); return false; }
    const auto path = files_.host_path(program, false);
    std::ifstream in(path ? *path : std::filesystem::path(), std::ios::binary);
    if (!path || !in) { pc_.fail("cannot start " + program + ": no such file on drive C:"); return false; }
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    const bool exe = file.size() >= 2 && ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
    auto word = [&](size_t at) { return uint16_t(at + 1 < file.size() ? file[at] | file[at + 1] << 8 : 0); };

    // The program is checked first, so that a refusal leaves nothing behind.
    const std::string dos_path = "C:\\" + upper(program);
    uint16_t load_size = 0, image_offset = 0, min_extra = 0, max_extra = 0xFFFF;
    uint32_t image_bytes = 0;  // of the load module in an .EXE
    if (exe) {
        const uint16_t last = word(2), pages = word(4), header = word(8);
        const uint32_t total = pages * 512u - (last ? 512u - last : 0u);
        if (file.size() < 0x1C || header * 16u > total || total > file.size()) {
            pc_.fail("cannot start " + program + ": malformed MZ header");
            return false;
        }
        image_offset = uint16_t(header * 16u);
        image_bytes = total - image_offset;
        load_size = uint16_t((image_bytes + 15) / 16);
        min_extra = word(0x0A);
        max_extra = word(0x0C);
        // Every relocation must patch a word inside the load module.
        const uint16_t relocations = word(6), table = word(0x18);
        if (table + 4u * relocations > file.size()) {
            pc_.fail("cannot start " + program + ": the relocation table runs past the end of the file");
            return false;
        }
        for (uint16_t i = 0; i < relocations; ++i) {
            const uint32_t at = word(table + 4u * i + 2) * 16u + word(table + 4u * i);
            if (at + 2 > image_bytes) {
                pc_.fail("cannot start " + program + ": relocation " + std::to_string(i) + " points outside the program");
                return false;
            }
        }
    } else {
        if (file.size() > 0xFF00) { pc_.fail("cannot start " + program + ": .COM file too large"); return false; }
        load_size = uint16_t((file.size() + 15) / 16);
    }
    // Standard handles: the shell's console unless redirected.
    uint8_t handles[5] = {0, 0, 0, 0, 0};
    auto release_handles = [&] {
        for (uint8_t h : handles)
            if (h != dos_files::console_entry) files_.release(h);
    };
    uint8_t error = 0;
    if (!stdin_file.empty()) {
        const auto e = files_.open(stdin_file, 0, false, error);
        if (!e) { pc_.fail("cannot start " + program + ": cannot open " + stdin_file + " for input"); return false; }
        handles[0] = *e;
    }
    if (!stdout_file.empty()) {
        const auto e = files_.open(stdout_file, 1, true, error);
        if (!e) {
            release_handles();
            pc_.fail("cannot start " + program + ": cannot create " + stdout_file);
            return false;
        }
        handles[1] = *e;
    }

    // Environment first, then the program in the largest free block.
    const uint16_t env = make_environment(dos_path, 0);
    uint16_t block_size = 0;
    const auto psp = memory_.allocate_largest(0, block_size);
    const uint32_t needed = 0x10u + load_size + min_extra;
    if (!env || !psp || block_size < needed) {
        if (psp) memory_.free(*psp, error);
        if (env) memory_.free(env, error);
        release_handles();
        pc_.fail("cannot start " + program + ": not enough memory");
        return false;
    }
    if (exe) {
        const uint32_t wanted = std::min<uint32_t>(0x10u + load_size + max_extra, block_size);
        uint16_t largest = 0;
        memory_.resize(*psp, uint16_t(wanted), error, largest);
        block_size = uint16_t(wanted);
    }
    for (uint16_t seg : {env, *psp}) c.write16(linear(uint16_t(seg - 1), 1), *psp);
    std::string name = upper(program.substr(0, program.find('.')));
    memory_.set_name(*psp, name);

    // The shell's stack is where a program returns to; INT 22h is the shell.
    registers shell = c.regs();
    c.write16(linear(current_psp_, psp_saved_stack), shell.sp());
    c.write16(linear(current_psp_, psp_saved_stack + 2), shell.ss);
    build_psp(*psp, uint16_t(*psp + block_size), env, current_psp_);
    for (uint16_t h = 0; h < 5; ++h) {
        c.write8(linear(*psp, uint16_t(psp_jft + h)), handles[h]);
        if (handles[h] == dos_files::console_entry) files_.add_reference(handles[h]);
    }

    registers r{};
    r.eflags = 0x0202;
    r.ds = r.es = *psp;
    r.ecx = 0x00FF;
    r.edx = *psp;
    r.ebp = 0x091C;
    if (exe) {
        const uint16_t load = uint16_t(*psp + 0x10);
        c.write(linear(load, 0), file.data() + image_offset, image_bytes);  // not any data appended to the file
        const uint16_t relocations = word(6), table = word(0x18);
        for (uint16_t i = 0; i < relocations; ++i) {
            const uint16_t off = word(table + 4u * i), seg = word(table + 4u * i + 2);
            const uint32_t at = linear(uint16_t(load + seg), off);
            c.write16(at, uint16_t(c.read16(at) + load));
        }
        r.cs = uint16_t(load + word(0x16));
        r.ip = word(0x14);
        r.ss = uint16_t(load + word(0x0E));
        r.esp = word(0x10);
    } else {
        c.write(linear(*psp, 0x100), file.data(), file.size());
        r.cs = r.ss = *psp;
        r.ip = 0x100;
        r.esp = block_size >= 0x1000 ? 0xFFFE : uint16_t(block_size * 16 - 2);
    }
    r.esi = r.ip;
    r.edi = r.esp;
    c.flush_code(linear(*psp, 0), size_t(block_size) * 16);
    c.set_regs(r);
    if (!exe) c.push16(0);  // a RET from the .COM's top level reaches the INT 20h at PSP:0000

    // The shell read its command line: keys typed at the prompt, a Ctrl-C
    // or Ctrl-Break among them, were its own.
    pc_.bios().clear_keys();
    break_pending_ = false;
    current_psp_ = *psp;
    at_prompt_ = false;
    names_[*psp] = name;
    pc_.note("exec " + name + " PSP=" + hex(*psp, 4));
    return true;
}

void dos::terminate(uint8_t code, exit_type type, uint16_t keep_paragraphs) {
    cpu &c = pc_.cpu();
    const uint16_t psp = current_psp_;
    if (psp == shell_psp_) { pc_.fail("the shell itself was asked to terminate"); return; }
    // INT 22h, 23h and 24h go back to what they were when the program started.
    pc_.cpu().write32(4u * 0x22, c.read32(linear(psp, psp_terminate)));
    pc_.cpu().write32(4u * 0x23, c.read32(linear(psp, psp_ctrl_c)));
    pc_.cpu().write32(4u * 0x24, c.read32(linear(psp, psp_critical)));
    uint8_t error = 0;
    if (type == exit_type::resident) {
        uint16_t largest = 0;
        memory_.resize(psp, std::max<uint16_t>(keep_paragraphs, 6), error, largest);
    } else {
        // Files are closed and all the program's memory is given back.
        const uint32_t jft = c.read32(linear(psp, psp_jft_pointer));
        const uint16_t count = c.read16(linear(psp, psp_jft_size));
        for (uint16_t h = 0; h < count; ++h) {
            const uint32_t at = linear(uint16_t(jft >> 16), uint16_t(jft + h));
            const uint8_t entry = c.read8(at);
            if (entry != closed_handle && files_.valid(entry)) files_.release(entry);
            c.write8(at, closed_handle);
        }
        memory_.free_owned_by(psp);
    }
    last_code_ = code;
    last_type_ = type;
    const std::string name = names_.count(psp) ? names_[psp] : "?";
    exits_.push_back({name, psp, code, type, type == exit_type::resident ? keep_paragraphs : uint16_t(0), pc_.clock()});
    pc_.note("exit " + name + " code=" + hex(code, 2) + " type=" + std::to_string(int(type)));

    // Back to the parent: its stack as saved at EXEC, and the terminate address.
    const uint16_t parent = c.read16(linear(psp, psp_parent));
    current_psp_ = parent;
    set_indos(0);
    waiting_frames_.clear();
    registers r = c.regs();
    const uint32_t target = c.read32(4u * 0x22);
    r.ss = c.read16(linear(parent, psp_saved_stack + 2));
    r.esp = c.read16(linear(parent, psp_saved_stack));
    r.cs = uint16_t(target >> 16);
    r.ip = uint16_t(target);
    r.ds = r.es = parent;
    r.eflags = 0x0202;
    c.set_regs(r);
    pc_.program_ended();
    // The shell's own terminate address: it is back at its prompt at once.
    if (target == (uint32_t(rom_segment) << 16 | pc_.rom().program_return)) program_returned();
}

void dos::program_returned() {
    // The shell takes over again: its prompt, interrupts enabled.
    cpu &c = pc_.cpu();
    registers r = c.regs();
    r.cs = rom_segment;
    r.ip = pc_.rom().prompt;
    r.ss = r.ds = r.es = shell_psp_;
    r.esp = shell_stack_top_;
    r.eflags = 0x0202;
    c.set_regs(r);
    current_psp_ = shell_psp_;
    at_prompt_ = true;
}

void dos::int20() {
    registers r = pc_.cpu().regs();
    // INT 20h ends the program whose PSP is in CS, as DOS expects.
    current_psp_ = pc_.cpu().read16(linear(r.ss, uint16_t(r.sp() + 2)));
    terminate(0, exit_type::normal, 0);
}

void dos::divide_error() {
    for (char ch : std::string("\r\nDivide overflow\r\n")) console_out(uint8_t(ch));
    terminate(0xFF, exit_type::normal, 0);
}

// ---------------------------------------------------------------- console

std::optional<uint8_t> dos::sft_of(uint16_t handle) const {
    const cpu &c = pc_.cpu();
    const uint16_t count = c.read16(linear(current_psp_, psp_jft_size));
    if (handle >= count) return std::nullopt;
    const uint32_t jft = c.read32(linear(current_psp_, psp_jft_pointer));
    const uint8_t entry = c.read8(linear(uint16_t(jft >> 16), uint16_t(jft + handle)));
    if (entry == closed_handle || !files_.valid(entry)) return std::nullopt;
    return entry;
}

bool dos::handle_is_console(uint16_t handle) const {
    const auto e = sft_of(handle);
    return e && files_.entry(*e).console;
}
bool dos::stdin_is_console() const { return handle_is_console(0); }

void dos::console_out(uint8_t ch) {
    text_screen &s = pc_.screen();
    if (ch == '\t') {
        // The console device expands TAB to the next multiple of 8 columns.
        do s.teletype(' ');
        while (s.cursor_column() % 8 != 0);
        return;
    }
    s.teletype(ch);
}

void dos::write_out(uint16_t handle, const std::vector<uint8_t> &bytes) {
    if (handle == 1) transcript_.append(bytes.begin(), bytes.end());
    const auto e = sft_of(handle);
    if (!e) return;
    if (files_.entry(*e).console) {
        for (uint8_t b : bytes) console_out(b);
    } else {
        files_.write(*e, bytes.data(), bytes.size());
    }
}

bool dos::check_ctrl_c(call &c) {
    bios &b = pc_.bios();
    bool hit = break_pending_;
    if (!hit) {
        const auto key = b.peek_key();
        if (key && (*key & 0xFF) == 0x03) { b.take_key(); hit = true; }
    }
    if (!hit) return false;
    break_pending_ = false;
    raise_ctrl_c(c);
    return true;
}

void dos::raise_ctrl_c(call &c) {
    // DOS echoes ^C, then raises INT 23h with the registers of the call and the
    // caller's stack; a handler that returns with IRET gets the call again.
    for (char ch : std::string("^C\r\n")) console_out(uint8_t(ch));
    cpu &cp = pc_.cpu();
    set_indos(uint8_t(indos() - 1));  // DOS is left while the handler runs
    registers r = c.r;
    r.cs = rom_segment;
    r.ip = pc_.rom().ctrl_c_raise;
    cp.set_regs(r);
    ctrl_c_sp_ = r.sp();
    c.done = false;
    pc_.note("Ctrl-C: INT 23h");
}

void dos::after_ctrl_c() {
    cpu &cp = pc_.cpu();
    registers r = cp.regs();
    if (r.sp() == uint16_t(ctrl_c_sp_ - 2)) {
        // RETF: the flags are still on the stack; carry set asks to end the program.
        cp.pop16();
        if (r.eflags & flag_carry) {
            terminate(0, exit_type::ctrl_c, 0);
            return;
        }
    } else if (r.sp() != ctrl_c_sp_) {
        pc_.fail("the INT 23h handler returned with SP=" + hex(r.sp(), 4) + "h, expected " + hex(ctrl_c_sp_, 4) + "h");
        return;
    }
    // The interrupted function starts again, with the registers as the handler left them.
    cp.jump(rom_segment, pc_.rom().dos);
}

bool dos::read_input(call &c, uint8_t &byte, bool check_break) {
    if (!stdin_is_console()) {
        const auto e = sft_of(0);
        if (!e) { pc_.fail("standard input is closed: " + caller(c)); c.done = false; return false; }
        if (files_.read(*e, &byte, 1) == 1) return true;
        pc_.fail("the program read past the end of its redirected standard input: " + caller(c));
        c.done = false;
        return false;
    }
    if (check_break && check_ctrl_c(c)) return false;
    bios &b = pc_.bios();
    for (;;) {
        if (last_read_extended_) {
            // The second half of an extended key: its scan code.
            last_read_extended_ = false;
            byte = pending_scan_;
            return true;
        }
        if (break_pending_) {
            // The console reads a Ctrl-Break as Ctrl-C.
            break_pending_ = false;
            if (check_break) { raise_ctrl_c(c); return false; }
            byte = 0x03;
            return true;
        }
        const auto key = b.take_key();
        if (!key) {
            pc_.type_next_key();
            pc_.wait_here(true);
            c.done = false;
            c.waiting = true;
            return false;
        }
        if (*key == 0x0000) continue;  // the BIOS's Ctrl-Break marker
        byte = uint8_t(*key);
        if (byte == 0x03 && check_break) { raise_ctrl_c(c); return false; }
        if (byte == 0 || byte == 0xE0) {
            byte = 0;
            pending_scan_ = uint8_t(*key >> 8);
            last_read_extended_ = true;
        }
        return true;
    }
}

// ---------------------------------------------------------------- INT 21h

std::string dos::caller(const call &c) const {
    const cpu &cp = pc_.cpu();
    const uint16_t ip = cp.read16(linear(c.r.ss, c.r.sp()));
    const uint16_t cs = cp.read16(linear(c.r.ss, uint16_t(c.r.sp() + 2)));
    return "AH=" + hex(c.r.ah(), 2) + "h AL=" + hex(c.r.al(), 2) + "h, called from " + hex(cs, 4) + ":" + hex(ip, 4);
}

void dos::unknown(const call &c) {
    pc_.fail("INT 21h function not provided by the bench DOS: " + caller(c));
}

void dos::succeed(call &c) {
    cpu &cp = pc_.cpu();
    cp.write16(c.flags_at, uint16_t(cp.read16(c.flags_at) & ~flag_carry));
}

void dos::fail_with(call &c, uint8_t error) {
    cpu &cp = pc_.cpu();
    cp.write16(c.flags_at, uint16_t(cp.read16(c.flags_at) | flag_carry));
    set_low16(c.r.eax, error);
}

void dos::int21() {
    cpu &cp = pc_.cpu();
    call c;
    c.r = cp.regs();
    c.flags_at = linear(c.r.ss, uint16_t(c.r.sp() + 4));
    // A call that waits comes back to its trap after every interrupt, with
    // the same frame: it is still the one call, counted once in InDOS.  A
    // handler may call DOS meanwhile (a nested call counts too).
    const uint32_t frame = linear(c.r.ss, c.r.sp());
    const bool resumed = !waiting_frames_.empty() && waiting_frames_.back() == frame;
    if (resumed) waiting_frames_.pop_back();
    else {
        pc_.note("INT 21h AH=" + hex(c.r.ah(), 2));
        set_indos(uint8_t(indos() + 1));
    }
    dispatch(c);
    if (c.waiting) { waiting_frames_.push_back(frame); return; }
    if (!c.done) return;  // raising INT 23h, terminated or failed
    set_indos(uint8_t(indos() - 1));
    cp.set_regs(c.r);
}

void dos::set_indos(uint8_t v) { pc_.cpu().write8(linear(data_segment, indos_offset), v); }

void dos::dispatch(call &c) {
    cpu &cp = pc_.cpu();
    registers &r = c.r;
    const uint32_t ds_dx = linear(r.ds, r.dx());
    switch (r.ah()) {
    case 0x00:  // terminate
        terminate(0, exit_type::normal, 0);
        c.done = false;
        return;
    case 0x01: {  // read a key with echo, Ctrl-C checked
        uint8_t b;
        if (!read_input(c, b, true)) return;
        write_out(1, {b});
        set_low8(r.eax, b);
        return;
    }
    case 0x02:  // write the character in DL
        if (check_ctrl_c(c)) return;
        write_out(1, {uint8_t(r.edx)});
        set_low8(r.eax, uint8_t(r.edx));
        return;
    case 0x06: {  // direct console I/O: DL = FFh reads a key if there is one
        if (uint8_t(r.edx) != 0xFF) { write_out(1, {uint8_t(r.edx)}); set_low8(r.eax, uint8_t(r.edx)); return; }
        uint16_t flags = cp.read16(c.flags_at);
        if (!stdin_is_console() || pc_.bios().peek_key() || last_read_extended_) {
            uint8_t b;
            if (!read_input(c, b, false)) return;
            set_low8(r.eax, b);
            cp.write16(c.flags_at, uint16_t(flags & ~flag_zero));
        } else {
            pc_.type_next_key();
            set_low8(r.eax, 0);
            cp.write16(c.flags_at, uint16_t(flags | flag_zero));
        }
        return;
    }
    case 0x07:    // read a key without echo, no Ctrl-C check
    case 0x08: {  // read a key without echo, Ctrl-C checked
        uint8_t b;
        if (!read_input(c, b, r.ah() == 0x08)) return;
        set_low8(r.eax, b);
        return;
    }
    case 0x09: {  // write the string at DS:DX up to '$'
        if (check_ctrl_c(c)) return;
        std::vector<uint8_t> s;
        for (uint32_t a = ds_dx; cp.read8(a) != '$' && s.size() < 0x10000; ++a) s.push_back(cp.read8(a));
        write_out(1, s);
        set_low8(r.eax, '$');
        return;
    }
    case 0x0B: {  // is a key there? AL = FFh if so
        if (check_ctrl_c(c)) return;
        const bool ready = stdin_is_console() ? bool(pc_.bios().peek_key()) : true;
        if (!ready) pc_.type_next_key();
        set_low8(r.eax, ready ? 0xFF : 0x00);
        return;
    }
    case 0x19:  // current drive: C:
        set_low8(r.eax, 2);
        return;
    case 0x25:  // set vector AL to DS:DX
        cp.write16(4u * r.al(), r.dx());
        cp.write16(4u * r.al() + 2, r.ds);
        return;
    case 0x2A: {  // date: CX year, DH month, DL day, AL weekday
        if (cp.read8(bda::midnight_flag)) {
            // The tick count passed midnight since DOS last looked.
            cp.write8(bda::midnight_flag, 0);
            if (++date_.day > days_in_month(date_.year, date_.month)) {
                date_.day = 1;
                if (++date_.month > 12) { date_.month = 1; ++date_.year; }
            }
        }
        // Zeller-style weekday, 0 = Sunday.
        const int m = date_.month < 3 ? date_.month + 12 : date_.month;
        const int y = date_.month < 3 ? date_.year - 1 : date_.year;
        const int weekday = (date_.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400 + 6) % 7;
        set_low16(r.ecx, date_.year);
        set_low16(r.edx, uint16_t(date_.month << 8 | date_.day));
        set_low8(r.eax, uint8_t(weekday));
        return;
    }
    case 0x2B: {  // set date from CX, DH, DL: AL = 0, or FFh for an invalid date
        const uint16_t year = r.cx();
        const uint8_t month = uint8_t(r.edx >> 8), day = uint8_t(r.edx);
        const bool valid = year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
                           day <= days_in_month(year, month);
        if (valid) date_ = dos_date{year, month, day};
        set_low8(r.eax, valid ? 0x00 : 0xFF);
        return;
    }
    case 0x2C: {  // time: CH hour, CL minute, DH second, DL hundredths
        const dos_clock t = clock_of_ticks(cp.read32(bda::tick_count));
        set_low16(r.ecx, uint16_t(t.hour << 8 | t.minute));
        set_low16(r.edx, uint16_t(t.second << 8 | t.hundredths));
        return;
    }
    case 0x30:  // version 5.0
        set_low16(r.eax, 0x0005);
        set_low16(r.ebx, 0x0000);
        set_low16(r.ecx, 0x0000);
        return;
    case 0x31:  // terminate and stay resident, DX paragraphs kept
        terminate(r.al(), exit_type::resident, r.dx());
        c.done = false;
        return;
    case 0x33:  // Ctrl-Break checking: AL 0 get into DL, 1 set from DL
        if (r.al() == 0) set_low8(r.edx, break_checking_ ? 1 : 0);
        else if (r.al() == 1) break_checking_ = uint8_t(r.edx) != 0;
        else unknown(c), c.done = false;
        return;
    case 0x34:  // ES:BX = the InDOS flag
        r.es = data_segment;
        set_low16(r.ebx, indos_offset);
        return;
    case 0x35: {  // get vector AL into ES:BX
        const uint32_t v = cp.read32(4u * r.al());
        set_low16(r.ebx, uint16_t(v));
        r.es = uint16_t(v >> 16);
        return;
    }
    case 0x3C:    // create a file
    case 0x3D: {  // open a file, AL access mode
        std::string name;
        for (uint32_t a = ds_dx; cp.read8(a) != 0 && name.size() < 128; ++a) name += char(cp.read8(a));
        uint8_t error = 0;
        const bool create = r.ah() == 0x3C;
        const auto entry = files_.open(name, create ? 2 : uint8_t(r.al() & 7), create, error);
        if (!entry) return fail_with(c, error);
        const uint32_t jft = cp.read32(linear(current_psp_, psp_jft_pointer));
        const uint16_t count = cp.read16(linear(current_psp_, psp_jft_size));
        for (uint16_t h = 0; h < count; ++h) {
            const uint32_t at = linear(uint16_t(jft >> 16), uint16_t(jft + h));
            if (cp.read8(at) == closed_handle) {
                cp.write8(at, *entry);
                set_low16(r.eax, h);
                return succeed(c);
            }
        }
        files_.release(*entry);
        return fail_with(c, 4);
    }
    case 0x3E: {  // close handle BX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, 6);
        files_.release(*entry);
        const uint32_t jft = cp.read32(linear(current_psp_, psp_jft_pointer));
        cp.write8(linear(uint16_t(jft >> 16), uint16_t(jft + r.bx())), closed_handle);
        return succeed(c);
    }
    case 0x3F: {  // read CX bytes from handle BX to DS:DX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, 6);
        if (files_.entry(*entry).console) {
            pc_.fail("reading the console through a handle (line input) is not provided: " + caller(c));
            c.done = false;
            return;
        }
        if (ds_dx + r.cx() > memory_size) {
            pc_.fail("read buffer beyond the end of memory: " + caller(c));
            c.done = false;
            return;
        }
        std::vector<uint8_t> buf(r.cx());
        const size_t got = files_.read(*entry, buf.data(), buf.size());
        if (write_guard *g = pc_.guard())
            g->on_dos_store(ds_dx, got, cp.read16(linear(r.ss, uint16_t(r.sp() + 2))), cp.read16(linear(r.ss, r.sp())));
        cp.write(ds_dx, buf.data(), got);
        cp.flush_code(ds_dx, got);  // the buffer may hold code the program runs next
        set_low16(r.eax, uint16_t(got));
        return succeed(c);
    }
    case 0x40: {  // write CX bytes from DS:DX to handle BX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, 6);
        if (files_.entry(*entry).console && check_ctrl_c(c)) return;
        std::vector<uint8_t> buf(r.cx());
        cp.read(ds_dx, buf.data(), buf.size());
        write_out(r.bx(), buf);
        set_low16(r.eax, r.cx());
        return succeed(c);
    }
    case 0x42: {  // seek handle BX to CX:DX from AL (0 start, 1 current, 2 end)
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, 6);
        if (r.al() > 2) return fail_with(c, 1);
        uint32_t position = 0;
        if (!files_.entry(*entry).console &&
            !files_.seek(*entry, int32_t(uint32_t(r.cx()) << 16 | r.dx()), r.al(), position))
            return fail_with(c, 0x19);
        set_low16(r.eax, uint16_t(position));
        set_low16(r.edx, uint16_t(position >> 16));
        return succeed(c);
    }
    case 0x44:  // IOCTL; only 00h, device information: DX bit 7 set for a device
        if (r.al() != 0x00) return unknown(c), void(c.done = false);
        if (const auto entry = sft_of(r.bx())) {
            set_low16(r.edx, files_.entry(*entry).console ? 0x80D3 : 0x0002);  // CON: stdin, stdout, special; file on C:
            return succeed(c);
        }
        return fail_with(c, 6);
    case 0x48: {  // allocate BX paragraphs: AX = segment, or BX = largest block
        uint8_t error = 0;
        if (const auto seg = memory_.allocate(r.bx(), current_psp_, error)) {
            set_low16(r.eax, *seg);
            return succeed(c);
        }
        set_low16(r.ebx, memory_.largest_free());
        return fail_with(c, error);
    }
    case 0x49: {  // free the block at ES
        uint8_t error = 0;
        if (!memory_.free(r.es, error)) return fail_with(c, error);
        return succeed(c);
    }
    case 0x4A: {  // resize the block at ES to BX paragraphs
        uint8_t error = 0;
        uint16_t largest = 0;
        if (memory_.resize(r.es, r.bx(), error, largest)) return succeed(c);
        if (error == 8) set_low16(r.ebx, largest);
        return fail_with(c, error);
    }
    case 0x4C:  // terminate with code AL
        terminate(r.al(), exit_type::normal, 0);
        c.done = false;
        return;
    case 0x4D:  // AL code and AH type of the last program that ended
        set_low16(r.eax, uint16_t(uint8_t(last_type_) << 8 | last_code_));
        return;
    case 0x50:  // set the current PSP to BX
        current_psp_ = r.bx();
        return;
    case 0x51:  // get the current PSP into BX
    case 0x62:
        set_low16(r.ebx, current_psp_);
        return;
    default:
        unknown(c);
        c.done = false;
        return;
    }
}

}  // namespace bench

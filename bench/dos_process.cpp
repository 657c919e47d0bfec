// The bench's DOS: processes.  The PSP and environment of a new program,
// loading and starting it, and its end, resident or not.
#include "bench/dos.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "bench/hex.h"
#include "bench/mz_header.h"
#include "bench/rom.h"
#include "bench/psp.h"

namespace bench {

namespace {

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

}  // namespace

void dos::build_psp(uint16_t psp, uint16_t end, uint16_t env, uint16_t parent) {
    cpu &c = m_.cpu();
    std::vector<uint8_t> p(256, 0);
    auto word = [&](uint16_t at, uint16_t v) { p[at] = uint8_t(v); p[at + 1] = uint8_t(v >> 8); };
    auto dword = [&](uint16_t at, uint32_t v) { word(at, uint16_t(v)); word(uint16_t(at + 2), uint16_t(v >> 16)); };
    p[0] = 0xCD; p[1] = 0x20;                       // INT 20h: a RET to offset 0 ends the program
    word(psp_end_segment, end);
    dword(psp_terminate, m_.vector(0x22));
    dword(psp_ctrl_c, m_.vector(0x23));
    dword(psp_critical, m_.vector(0x24));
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
    cpu &c = m_.cpu();
    // A copy of the shell's variables, then a count word of 1 and the program's path.
    const uint16_t shell_env = c.read16(linear(shell_psp_, psp_environment));
    std::string vars;
    for (uint32_t a = linear(shell_env, 0);; ++a) {
        const char ch = char(c.read8(a));
        vars += ch;
        if (ch == 0 && vars.size() >= 2 && vars[vars.size() - 2] == 0) break;
    }
    std::string block = vars + '\x01' + '\0' + program_path + '\0';
    dos_error error = dos_error::none;
    const auto env = memory_.allocate(uint16_t((block.size() + 15) / 16), owner, error);
    if (!env) return 0;
    c.write(linear(*env, 0), block.data(), block.size());
    return *env;
}

bool dos::exec(const std::string &program, const std::string &stdin_file, const std::string &stdout_file) {
    cpu &c = m_.cpu();
    if (!at_prompt_) { m_.fail("cannot start " + program + ": a program is still running"); return false; }
    const auto path = files_.host_path(program, false);
    std::ifstream in(path ? *path : std::filesystem::path(), std::ios::binary);
    if (!path || !in) { m_.fail("cannot start " + program + ": no such file on drive C:"); return false; }
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    const bool exe = file.size() >= 2 && ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));

    // The program is checked first, so that a refusal leaves nothing behind.
    const std::string dos_path = "C:\\" + upper(program);
    uint16_t load_size = 0, min_extra = 0, max_extra = 0xFFFF;
    std::optional<mz_header> mz;
    std::vector<mz_relocation> relocations;
    uint32_t image_bytes = 0;  // of the load module in an .EXE
    if (exe) {
        mz = mz_header::read(file.data(), file.size());
        if (!mz || mz->header_bytes() > mz->file_bytes() || mz->file_bytes() > file.size()) {
            m_.fail("cannot start " + program + ": malformed MZ header");
            return false;
        }
        image_bytes = mz->file_bytes() - mz->header_bytes();
        load_size = uint16_t((image_bytes + 15) / 16);
        min_extra = mz->min_extra;
        max_extra = mz->max_extra;
        // Every relocation must patch a word inside the load module.
        if (mz->relocation_table + mz_relocation::size * mz->relocations > file.size()) {
            m_.fail("cannot start " + program + ": the relocation table runs past the end of the file");
            return false;
        }
        for (uint16_t i = 0; i < mz->relocations; ++i) {
            relocations.push_back(mz_relocation::read(&file[mz->relocation_table + mz_relocation::size * i]));
            if (relocations.back().module_offset() + 2 > image_bytes) {
                m_.fail("cannot start " + program + ": relocation " + std::to_string(i) + " points outside the program");
                return false;
            }
        }
    } else {
        if (file.size() > 0xFF00) { m_.fail("cannot start " + program + ": .COM file too large"); return false; }
        load_size = uint16_t((file.size() + 15) / 16);
    }
    // Standard handles: the shell's console unless redirected.
    uint8_t handles[5] = {0, 0, 0, 0, 0};
    auto release_handles = [&] {
        for (uint8_t h : handles)
            if (h != dos_files::console_entry) files_.release(h);
    };
    dos_error error = dos_error::none;
    if (!stdin_file.empty()) {
        const auto e = files_.open(stdin_file, 0, false, error);
        if (!e) { m_.fail("cannot start " + program + ": cannot open " + stdin_file + " for input"); return false; }
        handles[0] = *e;
    }
    if (!stdout_file.empty()) {
        const auto e = files_.open(stdout_file, 1, true, error);
        if (!e) {
            release_handles();
            m_.fail("cannot start " + program + ": cannot create " + stdout_file);
            return false;
        }
        handles[1] = *e;
    }

    // Environment first, then the program in the largest free block.
    const uint16_t env = make_environment(dos_path, dos_owner);
    uint16_t block_size = 0;
    const auto psp = memory_.allocate_largest(dos_owner, block_size);
    const uint32_t needed = 0x10u + load_size + min_extra;
    if (!env || !psp || block_size < needed) {
        if (psp) memory_.free(*psp, error);
        if (env) memory_.free(env, error);
        release_handles();
        m_.fail("cannot start " + program + ": not enough memory");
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

    // The shell's stack is where a program returns to, and its return point
    // from EXEC the terminate address (INT 22h and PSP:000Ah): whatever an
    // earlier program's end left in the vector is not inherited.
    registers shell = c.regs();
    c.write16(linear(current_psp_, psp_saved_stack), shell.sp());
    c.write16(linear(current_psp_, psp_saved_stack + 2), shell.ss);
    m_.set_vector(0x22, rom_segment, m_.rom().program_return);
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
        c.write(linear(load, 0), file.data() + mz->header_bytes(), image_bytes);  // not any data appended to the file
        for (const mz_relocation &reloc : relocations) {
            const uint32_t at = linear(uint16_t(load + reloc.segment), reloc.offset);
            c.write16(at, uint16_t(c.read16(at) + load));
        }
        r.cs = uint16_t(load + mz->cs);
        r.ip = mz->ip;
        r.ss = uint16_t(load + mz->ss);
        r.esp = mz->sp;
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
    // or Ctrl-Break among them, were its own, and so is a break DOS still
    // held (the shell's prompt acted on it).
    keys_.clear();
    break_pending_ = false;
    current_psp_ = *psp;
    at_prompt_ = false;
    names_[*psp] = name;
    m_.note("exec " + name + " PSP=" + hex(*psp, 4));
    return true;
}

void dos::terminate(uint8_t code, exit_type type, uint16_t keep_paragraphs) {
    cpu &c = m_.cpu();
    const uint16_t psp = current_psp_;
    if (psp == shell_psp_) { m_.fail("the shell itself was asked to terminate"); return; }
    // INT 22h, 23h and 24h go back to what they were when the program started.
    m_.cpu().write32(4u * 0x22, c.read32(linear(psp, psp_terminate)));
    m_.cpu().write32(4u * 0x23, c.read32(linear(psp, psp_ctrl_c)));
    m_.cpu().write32(4u * 0x24, c.read32(linear(psp, psp_critical)));
    dos_error error = dos_error::none;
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
    exits_.push_back({name, psp, code, type, type == exit_type::resident ? keep_paragraphs : uint16_t(0), m_.clock()});
    m_.note("exit " + name + " code=" + hex(code, 2) + " type=" + std::to_string(int(type)));

    // Back to the parent: its stack as saved at EXEC, and the terminate address.
    const uint16_t parent = c.read16(linear(psp, psp_parent));
    current_psp_ = parent;
    set_indos(0);
    set_critical_error_flag(0);
    critical_.reset();
    critical_answer_.reset();
    reissued_frame_.reset();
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
    // The shell's own terminate address: it is back at its prompt at once.
    // Any other address (a program may point its PSP's terminate address at
    // a last routine of its own) runs first, and the program has ended when
    // that routine reaches the shell.
    if (target == (uint32_t(rom_segment) << 16 | m_.rom().program_return)) program_returned();
}

void dos::program_returned() {
    // The shell takes over again: its prompt, interrupts enabled.
    cpu &c = m_.cpu();
    registers r = c.regs();
    r.cs = rom_segment;
    r.ip = m_.rom().prompt;
    r.ss = r.ds = r.es = shell_psp_;
    r.esp = shell_stack_top_;
    r.eflags = 0x0202;
    c.set_regs(r);
    current_psp_ = shell_psp_;
    at_prompt_ = true;
    if (on_program_end) on_program_end();
}

void dos::int20() {
    registers r = m_.cpu().regs();
    // INT 20h ends the program whose PSP is in CS, as DOS expects.
    current_psp_ = m_.cpu().read16(linear(r.ss, uint16_t(r.sp() + 2)));
    terminate(0, exit_type::normal, 0);
}

void dos::divide_error() {
    for (char ch : std::string("\r\nDivide overflow\r\n")) console_out(uint8_t(ch));
    terminate(0xFF, exit_type::normal, 0);
}

void dos::process_call(call &c) {
    registers &r = c.r;
    switch (r.ah()) {
    case 0x00:  // terminate
        terminate(0, exit_type::normal, 0);
        c.done = false;
        return;
    case 0x31:  // terminate and stay resident, DX paragraphs kept
        terminate(r.al(), exit_type::resident, r.dx());
        c.done = false;
        return;
    case 0x4C:  // terminate with code AL
        terminate(r.al(), exit_type::normal, 0);
        c.done = false;
        return;
    case 0x4D:  // AL code and AH type of the last program that ended
        r.set_ax(uint16_t(uint8_t(last_type_) << 8 | last_code_));
        return;
    case 0x50:  // set the current PSP to BX
        current_psp_ = r.bx();
        return;
    case 0x51:  // get the current PSP into BX
    case 0x62:
        r.set_bx(current_psp_);
        return;
    default:
        return unknown(c);
    }
}

}  // namespace bench

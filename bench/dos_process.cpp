#include "bench/dos_process.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "bench/dos_files.h"
#include "bench/dos_handles.h"
#include "bench/dos_loader.h"
#include "bench/dos_memory.h"
#include "bench/hex.h"
#include "bench/psp.h"

namespace bench {

namespace {

constexpr uint16_t standard_handle_count = 5;

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

}  // namespace

const std::vector<dos_function<dos_processes>> dos_processes::functions = {
    {0x00, &dos_processes::end_program},  // terminate
    {0x31, &dos_processes::keep},         // terminate and stay resident, DX paragraphs kept
    {0x4C, &dos_processes::exit},         // terminate with code AL
    {0x4D, &dos_processes::exit_code},    // AL code and AH type of the last program that ended
    {0x50, &dos_processes::set_psp},      // set the current PSP to BX
    {0x51, &dos_processes::get_psp},      // get the current PSP into BX
    {0x62, &dos_processes::get_psp},
    {0x1A, &dos_processes::set_dta},      // set the disk transfer address to DS:DX
    {0x2F, &dos_processes::get_dta},      // get the disk transfer address into ES:BX
};

// ---------------------------------------------------------------- the PSP

void dos_processes::build_psp(uint16_t psp, uint16_t end, uint16_t env, uint16_t parent) {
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
    m_.cpu().write(linear(psp, 0), p.data(), p.size());
}

uint16_t dos_processes::make_environment(const std::string &program_path, uint16_t owner) {
    cpu &c = m_.cpu();
    // A copy of the caller's variables, then a count word of 1 and the program's path.
    const uint16_t caller_env = c.read16(linear(current_psp_, psp_environment));
    std::string vars;
    for (uint32_t a = linear(caller_env, 0);; ++a) {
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

// ---------------------------------------------------------------- the first process

uint16_t dos_processes::create_first(const std::string &name, const std::string &variables,
                                     uint16_t environment_paragraphs, uint16_t paragraphs) {
    cpu &c = m_.cpu();
    dos_error error = dos_error::none;
    const uint16_t env = *memory_.allocate(environment_paragraphs, dos_owner, error);
    const uint16_t psp = *memory_.allocate(paragraphs, dos_owner, error);
    for (uint16_t seg : {env, psp}) c.write16(linear(uint16_t(seg - 1), 1), psp);
    memory_.set_name(psp, name);
    c.write(linear(env, 0), variables.data(), variables.size());
    build_psp(psp, uint16_t(psp + paragraphs), env, psp);
    for (uint16_t h = 0; h < standard_handle_count; ++h) {
        c.write8(linear(psp, uint16_t(psp_jft + h)), dos_files::console_entry);
        files_.add_reference(dos_files::console_entry);
    }
    first_psp_ = current_psp_ = psp;
    return psp;
}

// ---------------------------------------------------------------- exec

// The standard handles of a new program: the console unless redirected.
struct dos_processes::standard_handles {
    uint8_t entry[standard_handle_count] = {};
    void release(dos_files &files) const {
        for (uint8_t e : entry)
            if (e != dos_files::console_entry) files.release(e);
    }
};

exec_refusal dos_processes::open_redirections(const std::string &program, const redirections &io, standard_handles &h) {
    dos_error error = dos_error::none;
    if (!io.in.empty()) {
        const auto e = files_.open(io.in, 0, false, error);
        if (!e) { m_.fail("cannot start " + program + ": cannot open " + io.in + " for input"); return exec_refusal::input; }
        h.entry[0] = *e;
    }
    if (!io.out.empty()) {
        // ">>" appends to the file, which it creates when there is none.
        std::optional<uint8_t> e;
        if (io.append) e = files_.open(io.out, 1, false, error);
        if (e) {
            uint32_t end = 0;
            files_.seek(*e, 0, 2, end);
        } else {
            e = files_.open(io.out, 1, true, error);
        }
        if (!e) {
            h.release(files_);
            m_.fail("cannot start " + program + ": cannot create " + io.out);
            return exec_refusal::output;
        }
        h.entry[1] = *e;
    }
    return exec_refusal::none;
}

// The caller's stack is where a program returns to, and `return_to` the
// terminate address (INT 22h and PSP:000Ah): whatever an earlier program's
// end left in the vector is not inherited.
void dos_processes::save_caller_stack(uint32_t return_to) {
    cpu &c = m_.cpu();
    const registers caller = c.regs();
    c.write16(linear(current_psp_, psp_saved_stack), caller.sp());
    c.write16(linear(current_psp_, psp_saved_stack + 2), caller.ss);
    m_.set_vector(0x22, uint16_t(return_to >> 16), uint16_t(return_to));
    return_to_ = return_to;
}

std::unique_ptr<program_loader> dos_processes::read_program(const std::string &program, std::string &why) const {
    const auto path = files_.host_path(program, false);
    std::ifstream in(path ? *path : std::filesystem::path(), std::ios::binary);
    if (!path || !in) { why = "no such file on drive C:"; return nullptr; }
    return loader_for(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}), why);
}

// The environment first, then the program's block: the largest free one,
// cut to what the program asks for at most.  False, with nothing kept, when
// the memory is short.
bool dos_processes::allocate_blocks(const std::string &program, const program_loader &loader, blocks &b) {
    b.env = make_environment("C:\\" + upper(program), dos_owner);
    const auto psp = memory_.allocate_largest(dos_owner, b.size);
    dos_error error = dos_error::none;
    if (!b.env || !psp || b.size < 0x10u + loader.least_paragraphs()) {
        if (psp) memory_.free(*psp, error);
        if (b.env) memory_.free(b.env, error);
        return false;
    }
    b.psp = *psp;
    const uint32_t wanted = std::min<uint32_t>(0x10u + loader.most_paragraphs(), b.size);
    if (wanted < b.size) {
        uint16_t largest = 0;
        memory_.resize(b.psp, uint16_t(wanted), error, largest);
        b.size = uint16_t(wanted);
    }
    return true;
}

// The blocks become the program's, with its PSP and standard handles.
void dos_processes::hand_over(const blocks &b, const std::string &name, const standard_handles &handles,
                              uint32_t return_to) {
    cpu &c = m_.cpu();
    for (uint16_t seg : {b.env, b.psp}) c.write16(linear(uint16_t(seg - 1), 1), b.psp);
    memory_.set_name(b.psp, name);
    save_caller_stack(return_to);
    build_psp(b.psp, uint16_t(b.psp + b.size), b.env, current_psp_);
    for (uint16_t h = 0; h < standard_handle_count; ++h) {
        c.write8(linear(b.psp, uint16_t(psp_jft + h)), handles.entry[h]);
        if (handles.entry[h] == dos_files::console_entry) files_.add_reference(handles.entry[h]);
    }
}

void dos_processes::start(const blocks &b, const program_loader &loader, const std::string &tail) {
    cpu &c = m_.cpu();
    registers r{};
    r.eflags = 0x0202;
    r.ds = r.es = b.psp;
    r.ecx = 0x00FF;
    r.edx = b.psp;
    r.ebp = 0x091C;
    loader.load(c, b.psp, b.size, r);
    r.esi = r.ip;
    r.edi = r.esp;
    c.flush_code(linear(b.psp, 0), size_t(b.size) * 16);
    c.set_regs(r);
    loader.prepare_stack(c);
    // The command tail as EXEC copies it in: the length at PSP:80h, the
    // text with its leading space from 81h on, then CR.
    const uint32_t at = linear(b.psp, 0x80);
    c.write8(at, uint8_t(tail.size()));
    c.write(at + 1, tail.data(), tail.size());
    c.write8(uint32_t(at + 1 + tail.size()), 0x0D);
}

exec_refusal dos_processes::exec(const std::string &program, const std::string &tail, const redirections &io,
                                 uint32_t return_to) {
    // The program is checked first, so that a refusal leaves nothing behind.
    std::string why;
    const auto loader = read_program(program, why);
    if (!loader) { m_.fail("cannot start " + program + ": " + why); return exec_refusal::program; }
    standard_handles handles;
    if (const exec_refusal refused = open_redirections(program, io, handles); refused != exec_refusal::none) return refused;
    blocks b;
    if (!allocate_blocks(program, *loader, b)) {
        handles.release(files_);
        m_.fail("cannot start " + program + ": not enough memory");
        return exec_refusal::memory;
    }
    const std::string name = upper(program.substr(0, program.find('.')));
    hand_over(b, name, handles, return_to);
    start(b, *loader, tail);
    current_psp_ = b.psp;
    dta_ = uint32_t(b.psp) << 16 | 0x80;  // a program starts with its PSP's tail as its DTA
    names_[b.psp] = name;
    m_.note("exec " + name + " PSP=" + hex(b.psp, 4));
    return exec_refusal::none;
}

// ---------------------------------------------------------------- the end

void dos_processes::terminate(uint8_t code, exit_type type, uint16_t keep_paragraphs) {
    cpu &c = m_.cpu();
    const uint16_t psp = current_psp_;
    if (psp == first_psp_) { m_.fail("the shell itself was asked to terminate"); return; }
    // INT 22h, 23h and 24h go back to what they were when the program started.
    c.write32(4u * 0x22, c.read32(linear(psp, psp_terminate)));
    c.write32(4u * 0x23, c.read32(linear(psp, psp_ctrl_c)));
    c.write32(4u * 0x24, c.read32(linear(psp, psp_critical)));
    if (type == exit_type::resident) {
        dos_error error = dos_error::none;
        uint16_t largest = 0;
        memory_.resize(psp, std::max<uint16_t>(keep_paragraphs, 6), error, largest);
    } else {
        // Files are closed and all the program's memory is given back.
        handles_.close_all(psp);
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
    dta_ = uint32_t(parent) << 16 | 0x80;  // and the parent gets its own back
    core_.forget_calls();
    registers r = c.regs();
    const uint32_t target = c.read32(4u * 0x22);
    r.ss = c.read16(linear(parent, psp_saved_stack + 2));
    r.esp = c.read16(linear(parent, psp_saved_stack));
    r.cs = uint16_t(target >> 16);
    r.ip = uint16_t(target);
    r.ds = r.es = parent;
    r.eflags = 0x0202;
    c.set_regs(r);
    // The return point EXEC was given: the caller has control at once.
    // Any other address (a program may point its PSP's terminate address at
    // a last routine of its own) runs first, and the program has ended when
    // that routine reaches the caller.
    if (target == return_to_ && returned_) returned_();
}

void dos_processes::int20() {
    const registers r = m_.cpu().regs();
    // INT 20h ends the program whose PSP is in CS, as DOS expects.
    current_psp_ = m_.cpu().read16(linear(r.ss, uint16_t(r.sp() + 2)));
    terminate(0, exit_type::normal, 0);
}

void dos_processes::divide_error() {
    handles_.console_text("\r\nDivide overflow\r\n");
    terminate(0xFF, exit_type::normal, 0);
}

// ---------------------------------------------------------------- functions

void dos_processes::end_program(dos_call &c) {
    terminate(0, exit_type::normal, 0);
    c.done = false;
}

void dos_processes::keep(dos_call &c) {
    terminate(c.r.al(), exit_type::resident, c.r.dx());
    c.done = false;
}

void dos_processes::exit(dos_call &c) {
    terminate(c.r.al(), exit_type::normal, 0);
    c.done = false;
}

void dos_processes::exit_code(dos_call &c) { c.r.set_ax(uint16_t(uint8_t(last_type_) << 8 | last_code_)); }

void dos_processes::set_psp(dos_call &c) { current_psp_ = c.r.bx(); }

void dos_processes::set_dta(dos_call &c) { dta_ = uint32_t(c.r.ds) << 16 | c.r.dx(); }

void dos_processes::get_dta(dos_call &c) {
    c.r.es = uint16_t(dta_ >> 16);
    c.r.set_bx(uint16_t(dta_));
}

void dos_processes::get_psp(dos_call &c) { c.r.set_bx(current_psp_); }

}  // namespace bench

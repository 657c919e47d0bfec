#include "bench/dos_loader.h"

#include <optional>

#include "bench/mz_header.h"

namespace bench {

namespace {

constexpr uint32_t psp_paragraphs = 0x10;

class com_loader : public program_loader {
public:
    explicit com_loader(std::vector<uint8_t> file) : file_(std::move(file)) {}
    static constexpr size_t largest = 0xFF00;  // the segment less the PSP and a stack word

    uint32_t least_paragraphs() const override { return uint32_t((file_.size() + 15) / 16); }
    uint32_t most_paragraphs() const override { return 0xFFFFF; }  // all there is
    void load(cpu &c, uint16_t psp, uint16_t size, registers &start) const override {
        c.write(linear(psp, 0x100), file_.data(), file_.size());
        start.cs = start.ss = psp;
        start.ip = 0x100;
        start.esp = size >= 0x1000 ? 0xFFFE : uint16_t(size * 16 - 2);
    }
    // A RET from the .COM's top level reaches the INT 20h at PSP:0000.
    void prepare_stack(cpu &c) const override { c.push16(0); }

private:
    std::vector<uint8_t> file_;
};

class exe_loader : public program_loader {
public:
    exe_loader(std::vector<uint8_t> file, const mz_header &mz, std::vector<mz_relocation> relocations)
        : file_(std::move(file)), mz_(mz), relocations_(std::move(relocations)) {}
    uint32_t image_bytes() const { return mz_.file_bytes() - mz_.header_bytes(); }  // of the load module

    uint32_t least_paragraphs() const override { return (image_bytes() + 15) / 16 + mz_.min_extra; }
    uint32_t most_paragraphs() const override { return (image_bytes() + 15) / 16 + mz_.max_extra; }
    void load(cpu &c, uint16_t psp, uint16_t, registers &start) const override {
        const uint16_t base = uint16_t(psp + psp_paragraphs);
        c.write(linear(base, 0), file_.data() + mz_.header_bytes(), image_bytes());  // not any data appended to the file
        for (const mz_relocation &reloc : relocations_) {
            const uint32_t at = linear(uint16_t(base + reloc.segment), reloc.offset);
            c.write16(at, uint16_t(c.read16(at) + base));
        }
        start.cs = uint16_t(base + mz_.cs);
        start.ip = mz_.ip;
        start.ss = uint16_t(base + mz_.ss);
        start.esp = mz_.sp;
    }

private:
    std::vector<uint8_t> file_;
    mz_header mz_;
    std::vector<mz_relocation> relocations_;
};

std::unique_ptr<program_loader> exe_loader_for(std::vector<uint8_t> file, std::string &why) {
    const std::optional<mz_header> mz = mz_header::read(file.data(), file.size());
    if (!mz || mz->header_bytes() > mz->file_bytes() || mz->file_bytes() > file.size()) {
        why = "malformed MZ header";
        return nullptr;
    }
    const uint32_t image_bytes = mz->file_bytes() - mz->header_bytes();
    // Every relocation must patch a word inside the load module.
    if (mz->relocation_table + mz_relocation::size * mz->relocations > file.size()) {
        why = "the relocation table runs past the end of the file";
        return nullptr;
    }
    std::vector<mz_relocation> relocations;
    for (uint16_t i = 0; i < mz->relocations; ++i) {
        relocations.push_back(mz_relocation::read(&file[mz->relocation_table + mz_relocation::size * i]));
        if (relocations.back().module_offset() + 2 > image_bytes) {
            why = "relocation " + std::to_string(i) + " points outside the program";
            return nullptr;
        }
    }
    return std::make_unique<exe_loader>(std::move(file), *mz, std::move(relocations));
}

}  // namespace

std::unique_ptr<program_loader> loader_for(std::vector<uint8_t> file, std::string &why) {
    const bool exe = file.size() >= 2 && ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
    if (exe) return exe_loader_for(std::move(file), why);
    if (file.size() > com_loader::largest) { why = ".COM file too large"; return nullptr; }
    return std::make_unique<com_loader>(std::move(file));
}

}  // namespace bench

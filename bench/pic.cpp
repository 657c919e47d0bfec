#include "bench/pic.h"

namespace bench {

int pic_chip::deliverable(uint8_t extra_requests) const {
    const uint8_t requests = uint8_t((irr_ | extra_requests) & ~imr_);
    for (int i = 0; i < 8; ++i) {
        const uint8_t bit = uint8_t(1u << i);
        if (isr_ & bit) return -1;  // this one, or a higher one, is still in service
        if (requests & bit) return i;
    }
    return -1;
}

void pic_chip::write_command(uint8_t v) {
    if (v & 0x10) {  // ICW1: start of initialisation
        init_step_ = 2;
        expect_icw4_ = v & 0x01;
        irr_ = isr_ = imr_ = 0;
        return;
    }
    if ((v & 0x18) == 0x08) {  // OCW3: bit 1 set selects the register read at the command port
        if (v & 0x02) read_isr_ = v & 0x01;
        return;
    }
    // OCW2: 20h is a non-specific EOI (clears the highest bit in service),
    // 60h + n a specific EOI for input n.
    const uint8_t kind = v & 0xE0;
    if (kind == 0x20) {
        for (int i = 0; i < 8; ++i)
            if (isr_ & (1u << i)) { isr_ &= uint8_t(~(1u << i)); break; }
    } else if (kind == 0x60) {
        isr_ &= uint8_t(~(1u << (v & 7)));
    }
}

void pic_chip::write_data(uint8_t v) {
    switch (init_step_) {
    case 2: base_ = v & 0xF8; init_step_ = 3; return;        // ICW2: vector base
    case 3: init_step_ = expect_icw4_ ? 4 : 0; return;       // ICW3: cascade wiring
    case 4: init_step_ = 0; return;                          // ICW4: 8086 mode
    default: imr_ = v; return;                               // OCW1: the mask
    }
}

void pic::raise(int irq) {
    if (irq < 8) master_.raise(irq);
    else slave_.raise(irq - 8);
}

int pic::pending_vector() const {
    const int m = master_.deliverable(slave_request());
    if (m < 0) return -1;
    if (m == cascade_input) return slave_.base() + slave_.deliverable(0);
    return master_.base() + m;
}

uint8_t pic::acknowledge() {
    const int m = master_.deliverable(slave_request());
    master_.acknowledge(m);
    if (m != cascade_input) return uint8_t(master_.base() + m);
    const int s = slave_.deliverable(0);
    slave_.acknowledge(s);
    return uint8_t(slave_.base() + s);
}

std::string pic::holding_off(int irq) const {
    const auto line = [](int n) { return "IRQ " + std::to_string(n); };
    const int master_input = irq < 8 ? irq : cascade_input;
    if (master_.imr() & (1u << master_input))
        return irq < 8 ? line(irq) + " is masked" : line(cascade_input) + ", the slave's line, is masked";
    // In service on the master: the line itself or a higher one.
    for (int i = 0; i <= master_input; ++i) {
        if (!(master_.isr() & (1u << i))) continue;
        if (i != cascade_input) return line(i) + " is in service";
        // The slave's line is in service: the master takes nothing more from it.
        for (int j = 0; j < 8; ++j)
            if (slave_.isr() & (1u << j)) return line(8 + j) + " is in service";
        return line(cascade_input) + " is in service";
    }
    if (irq < 8) return "";
    const int input = irq - 8;
    if (slave_.imr() & (1u << input)) return line(irq) + " is masked";
    for (int j = 0; j <= input; ++j)
        if (slave_.isr() & (1u << j)) return line(8 + j) + " is in service";
    return "";
}

uint8_t pic::in(uint16_t port) const {
    switch (port) {
    case 0x20: return master_.read_command();
    case 0x21: return master_.read_data();
    case 0xA0: return slave_.read_command();
    default: return slave_.read_data();
    }
}

void pic::out(uint16_t port, uint8_t v) {
    switch (port) {
    case 0x20: master_.write_command(v); break;
    case 0x21: master_.write_data(v); break;
    case 0xA0: slave_.write_command(v); break;
    default: slave_.write_data(v); break;
    }
}

}  // namespace bench

// The AT's pair of 8259A interrupt controllers.
//
// The master takes IRQ 0-7 and raises vectors 08h-0Fh; the slave, cascaded on
// the master's input 2, takes IRQ 8-15 and raises 70h-77h.  Both run in fully
// nested mode with fixed priorities (input 0 highest) and edge-triggered
// inputs, as the BIOS programs them: a request waits in the IRR until the CPU
// acknowledges it, then sits in the ISR, holding off itself and every lower
// priority until an EOI clears it.
#pragma once
#include <cstdint>
#include <string>

namespace bench {

class pic_chip {
public:
    explicit pic_chip(uint8_t base) : base_(base) {}
    void raise(int input) { irr_ |= uint8_t(1u << input); }
    // The input that would be acknowledged now, or -1.  `cascade_input` is
    // the input of the slave on the master (its request comes from the slave).
    int deliverable(uint8_t extra_requests) const;
    void acknowledge(int input) { irr_ &= uint8_t(~(1u << input)); isr_ |= uint8_t(1u << input); }
    void write_command(uint8_t v);  // port 20h / A0h
    void write_data(uint8_t v);     // port 21h / A1h
    uint8_t read_command() const { return read_isr_ ? isr_ : irr_; }
    uint8_t read_data() const { return imr_; }
    uint8_t irr() const { return irr_; }
    uint8_t isr() const { return isr_; }
    uint8_t imr() const { return imr_; }
    uint8_t base() const { return base_; }

private:
    uint8_t base_;
    uint8_t irr_ = 0, isr_ = 0, imr_ = 0;
    bool read_isr_ = false;
    int init_step_ = 0;  // ICW2..ICW4 still expected after ICW1
    bool expect_icw4_ = false;
};

class pic {
public:
    pic() : master_(0x08), slave_(0x70) {}
    // A rising edge on IRQ line 0-15.
    void raise(int irq);
    // The vector of the interrupt the CPU would take now, or -1.
    int pending_vector() const;
    // The CPU takes the interrupt: the request moves into service.
    uint8_t acknowledge();
    bool owns_port(uint16_t port) const { return port == 0x20 || port == 0x21 || port == 0xA0 || port == 0xA1; }
    uint8_t in(uint16_t port) const;
    void out(uint16_t port, uint8_t v);
    // What keeps a request on IRQ line `irq` from reaching the processor
    // now ("IRQ 1 is in service", "IRQ 14 is masked"), empty when nothing.
    std::string holding_off(int irq) const;
    const pic_chip &master() const { return master_; }
    const pic_chip &slave() const { return slave_; }

private:
    static constexpr int cascade_input = 2;
    uint8_t slave_request() const { return slave_.deliverable(0) >= 0 ? uint8_t(1u << cascade_input) : 0; }
    pic_chip master_, slave_;
};

// One request line into the pair, as a device is wired to it (the timer's
// channel 0 to IRQ 0): each raise() is a rising edge on that line.
class irq_line {
public:
    irq_line(pic &controllers, int irq) : pic_(&controllers), irq_(irq) {}
    void raise() const { pic_->raise(irq_); }

private:
    pic *pic_;
    int irq_;
};

}  // namespace bench

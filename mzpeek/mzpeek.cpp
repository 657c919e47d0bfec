// mzpeek: prints the MZ header of "proj\mzpeek.exe" field by field, then its
// relocation table ("moving segments"), each entry beside the 16-bit word of
// the file that it points at, and waits for a key.
//
// The header and the table are read from a file that may be damaged or not
// an executable at all.  Whatever the file lacks is reported in one line of
// its own; no value that the file did not supply is ever printed.
#include "kit/transient/io/console.h"
#include "kit/machine/farptr.h"
#include "kit/transient/io/file.h"
#include "kit/transient/start/memory.h"

// No heap.  The deepest call, a table line's printf down to the DOS write,
// needs about 4.5 KiB of stack, 4000 bytes of it for segs.
KIT_MEMORY(0, 6144);

// One relocation entry as it lies in the file: a place in the load module
// as offset, then segment.
struct fp {
    uint16_t offs;
    uint16_t seg;
};

const char *fname = "proj\\mzpeek.exe";

// Tab stops every 8 columns put every value in column 33.
const char *exehdr =
    "Signature:\t\t\t%c%c\n"
    "Last page size:\t\t\t%u\n"
    "Total pages:\t\t\t%u\n"
    "Moving segments:\t\t%u\n"
    "Header size:\t\t\t%u\n"
    "Min RAM:\t\t\t%u\n"
    "Max RAM:\t\t\t%d\n"
    "SS:\t\t\t\t%.4X\n"
    "SP:\t\t\t\t%.4X\n"
    "Checksum:\t\t\t%.4X\n"
    "IP:\t\t\t\t%.4X\n"
    "CS:\t\t\t\t%.4X\n"
    "Moving segments table offset:\t%.4X\n"
    "Module number:\t\t\t%u\n";

// The header words that this program uses by number (all are 16-bit, least
// significant byte first, word k at file offset 2 * k).
constexpr int header_words = 14;
constexpr int w_signature = 0;
constexpr int w_entry_count = 3;
constexpr int w_header_paras = 4;
constexpr int w_table_offset = 12;

// Entries that segs holds; a longer table is read in pieces of this many.
constexpr uint16_t segs_room = 1000;

// Exit codes: the file was read (whatever it holds), or it could not be opened.
constexpr int exit_shown = 0;
constexpr int exit_no_file = 1;

// The entry as the far pointer that "%Fp" prints: segment and offset as
// stored, not moved by the header size.
farptr as_far(const fp &entry) { return make_far(entry.seg, entry.offs); }

// The load module begins right after the header, at 16 * header paragraphs;
// an entry's segment counts from there.  The segment sum wraps at 16 bits,
// as a real-mode segment register would.
long target_offset(const fp &entry, uint16_t header_paras) {
    const uint16_t segment = entry.seg + header_paras;
    return (long)segment * 16 + entry.offs;
}

// Entry number n of the table at table_offset: 4 bytes each.
long entry_offset(uint16_t table_offset, uint16_t n) { return table_offset + (long)n * sizeof(fp); }

void print_header(const uint16_t *a) {
    const uint16_t signature = a[w_signature];
    printf(exehdr, signature & 0xFF, signature >> 8, a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
           a[10], a[11], a[12], a[13]);
}

// Reads the word at a relocation's target into seg; false when the file ends
// before the word does.
bool read_target(FILE *f, const fp &entry, uint16_t header_paras, uint16_t &seg) {
    fseek(f, target_offset(entry, header_paras), 0);
    return fread(&seg, sizeof seg, 1, f) == 1;
}

// One table line: the entry as stored and the word at its target.
void print_entry(FILE *f, const fp &entry, uint16_t header_paras) {
    uint16_t seg;
    if (read_target(f, entry, header_paras, seg))
        printf("%Fp\t%.4X\n", as_far(entry), seg);
    else
        printf("%Fp\tpast the end of the file\n", as_far(entry));
}

// Reads up to `wanted` entries, starting at entry number `first`, into segs;
// returns the bytes read, which can end inside an entry.
uint16_t read_entries(FILE *f, uint16_t table_offset, uint16_t first, fp *segs, uint16_t wanted) {
    fseek(f, entry_offset(table_offset, first), 0);
    return (uint16_t)fread(segs, 1, wanted * sizeof(fp), f);
}

// Prints the table, one line per entry, reading it in pieces of segs_room
// entries.  Where the file ends before the table does, one line says so.
void print_table(FILE *f, const uint16_t *a) {
    fp segs[segs_room];
    const uint16_t count = a[w_entry_count];
    uint16_t shown = 0;
    uint16_t bytes = 0;
    while (shown < count) {
        const uint16_t wanted = count - shown < segs_room ? count - shown : segs_room;
        bytes = read_entries(f, a[w_table_offset], shown, segs, wanted);
        const uint16_t got = bytes / sizeof(fp);
        for (int16_t i = 0; i < got; ++i) print_entry(f, segs[i], a[w_header_paras]);
        shown += got;
        if (got < wanted) break;
    }
    if (shown == count) return;
    if (shown == 0 && bytes == 0)
        printf("Table offset %.4X is past the end of the file\n", a[w_table_offset]);
    else
        printf("The file ends after %u of %u table entries\n", shown, count);
}

extern "C" int main() {
    FILE *f = fopen(fname, "rb");
    if (!f) {
        printf("File %s not found\n", fname);
        return exit_no_file;
    }
    // Read as 28 single bytes, so that the count says how much of the header
    // the file holds.
    uint16_t a[header_words];
    const uint16_t got = (uint16_t)fread(a, 1, sizeof a, f);
    clrscr();
    if (got < sizeof a) {
        printf("File %s is too short for an MZ header: %u of %u bytes\n", fname, got, (uint16_t)sizeof a);
    } else {
        print_header(a);
        printf("\nNumber of moving segments: %u\nTable of moving segments:\n", a[w_entry_count]);
        print_table(f, a);
    }
    fclose(f);
    puts("Press any key...");
    getkey();
    return exit_shown;
}

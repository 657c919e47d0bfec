// brkbell's messages, in Russian, stored in code page 866, the
// Cyrillic code page of DOS: g++ compiles this unit with
// -fexec-charset=CP866, clang a copy of it converted to that code page
// (CMakeLists.txt).
#include "kit/transient/start/cpu_refusal.h"
#include "kit/transient/install/installer.h"

extern const installer_messages russian_messages;
const installer_messages russian_messages = {
    "ID %d уже занят %s\nВыгрузить? (y/n)\n",
    "Выгружается...\n",
    "Завершено\n",
    "Выгрузка не удалась, ничего не изменено\n",
    "Свободные идентификаторы отсутствуют\n",
    "ID=%d, 2D=%Fp, 1B=%Fp, old 2D=%Fp, old 1B=%Fp\n",
};

// In place of the kit's English line (kit/transient/start/cpu_refusal.h).
extern "C" const char kit_cpu_refusal[] __attribute__((aligned(1))) = "Программе нужен процессор 80386 или новее\r\n$";

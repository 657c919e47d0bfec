// brkbell's installer messages, in Russian.  This unit is compiled with
// -fexec-charset=CP866, so the literals are stored in code page 866, the
// Cyrillic code page of DOS.
#include "kit/installer.h"

extern const installer_messages russian_messages;
const installer_messages russian_messages = {
    "ID %d уже занят %s\nВыгрузить? (y/n)\n",
    "Выгружается...\n",
    "Завершено\n",
    "Свободные идентификаторы отсутствуют\n",
    "ID=%d, 2D=%Fp, 1B=%Fp, old 2D=%Fp, old 1B=%Fp\n",
};

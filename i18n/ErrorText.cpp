#include "i18n/ErrorText.h"

#include "common/TextFiles.h"

#include <cerrno>

namespace veltrana {

std::string errorReason(int error, Language language) {
    if (language == Language::Russian) {
        switch (error) {
        case ENOENT: return "нет такого файла";
        case EACCES:
        case EPERM: return "нет доступа";
        case EISDIR: return "это папка";
        case ENOTDIR: return "путь не ведёт в папку";
        case ENOSPC: return "нет места на диске";
        case EDQUOT: return "превышена квота диска";
        case EROFS: return "диск только для чтения";
        case EIO: return "ошибка ввода-вывода";
        case EFBIG: return "файл слишком велик";
        case kErrorNotRegular: return "это не обычный файл (канал, устройство или сокет)";
        case kErrorSymbolicLink: return "это символическая ссылка";
        default: break;
        }
    }
    return errorText(error);
}

} // namespace veltrana

/*
 * Builds the texts of the exception classes and maps errno values to file error causes. CException
 * serves its text from m_message, while COleDispatchException leaves that empty and serves its own
 * description instead.
 */
#include "Platform/com/Exceptions.h"

#include <cerrno>

#include "Platform/text/Format.h"

bool CException::GetErrorMessage(std::string& text) const {
    text = m_message;
    return !text.empty();
}

// The base is initialised before the members, so the text is built while `fileName` is still
// intact; the move comes last. Cause 2 with system error 2 and "a.txt" gives "File error 2 (system
// error 2): a.txt".
CFileException::CFileException(int cause, LONG osError, std::string fileName)
    : CException(tolk::Format("File error %d (system error %d)", cause, osError) +
                 (fileName.empty() ? "" : ": " + fileName)),
      m_cause(cause),
      m_lOsError(osError),
      m_strFileName(std::move(fileName)) {}

// Several errno values share a cause, so the mapping cannot be reversed; an unlisted value becomes
// genericException.
int CFileException::ErrnoToCause(int error) {
    switch (error) {
        case 0:
            return none;
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return badPath;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return accessDenied;
        case EBADF:
            return invalidFile;
        case EBUSY:
            return sharingViolation;
        case ENOLCK:
        case EDEADLK:
            return lockViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return diskFull;
        case ESPIPE:
        case EOVERFLOW:
            return badSeek;
        case EIO:
            return hardIO;
        default:
            return genericException;
    }
}

COleDispatchException::COleDispatchException(std::string description, UINT helpId, WORD code)
    : m_wCode(code), m_strDescription(std::move(description)), m_dwHelpContext(helpId) {}

bool COleDispatchException::GetErrorMessage(std::string& text) const {
    text = m_strDescription;
    return !text.empty();
}

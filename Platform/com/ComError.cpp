/*
 * Fixes the text of what() at construction, reading m_description because the parameter has been
 * moved from.
 */
#include "Platform/com/ComError.h"

#include "Platform/text/Format.h"

ComError::ComError(HRESULT hr, std::string description)
    : m_hr(hr),
      m_description(std::move(description)),
      m_what(m_description.empty() ? tolk::Format("COM error 0x%08X", static_cast<unsigned>(hr))
                                   : m_description) {}

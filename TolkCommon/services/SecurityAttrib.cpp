/*
 * Gives each instance its own attributes object, freed along with it.
 */
#include "TolkCommon/services/SecurityAttrib.h"

CSecurityAttrib::CSecurityAttrib() : m_pAttributes(std::make_unique<tolk::SecurityAttributes>()) {}

CSecurityAttrib::~CSecurityAttrib() = default;

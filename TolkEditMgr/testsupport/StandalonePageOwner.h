// An owner for module pages shown without the editor dialog (tests and the
// pages' screenshot): it holds the method, counts the pages' changes and
// says which system and check-on-leaving flag the pages see.
#pragma once

#include <string>

#include "TolkEditMgr/pages/PageModel.h"

class StandalonePageOwner final : public PageOwner {
public:
    explicit StandalonePageOwner(ZolanMethod& method) : m_method(method) {}
    ZolanMethod& Method() override { return m_method; }
    void SetModified() override { ++modifiedCalls; }
    bool CheckOnLeaving() const override { return checkOnLeaving; }
    std::string SystemConfiguration() const override { return system; }

    int modifiedCalls = 0;
    bool checkOnLeaving = true;
    std::string system = "Vordel_1";

private:
    ZolanMethod& m_method;
};

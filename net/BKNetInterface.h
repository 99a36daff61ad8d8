#pragma once

#include "engine/Ref.h"

/// The base of the server interfaces: the caller's context, carried to its delegate and never
/// read by the interface itself.
class BKNetInterface : public engine::Ref {
public:
    /// The caller's number for its call.
    int getRequestID() const { return m_requestID; }
    void setRequestID(int id) { m_requestID = id; }
    /// The caller's pointer; not owned.
    void* getUserData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }
    /// The caller's object; retained until replaced or until the interface goes.
    engine::Ref* getUserInfo() const { return m_userInfo; }
    void setUserInfo(engine::Ref* info);

protected:
    BKNetInterface() = default;
    ~BKNetInterface() override;

private:
    int m_requestID = 0;
    void* m_userData = nullptr;
    engine::Ref* m_userInfo = nullptr;
};

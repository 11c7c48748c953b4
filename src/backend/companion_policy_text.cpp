#include "backend/companion_policy_text.h"

namespace corvala::backend {

// The policy as the companion client's release carries it.
const std::string_view companion_policy_text = R"json({
  "version": 3,
  "platform": "ios",
  "loginRoles": [
    "member"
  ],
  "allowedRequests": [
    {
      "method": "GET",
      "path": "/api/device-recovery/requests"
    },
    {
      "method": "GET",
      "path": "/api/ai-consent"
    },
    {
      "method": "GET",
      "path": "/api/account/lifecycle"
    },
    {
      "method": "GET",
      "path": "/api/account/export"
    },
    {
      "method": "GET",
      "path": "/api/status"
    },
    {
      "method": "GET",
      "path": "/api/me"
    },
    {
      "method": "GET",
      "path": "/api/profile-draft"
    },
    {
      "method": "GET",
      "path": "/api/tool-draft"
    },
    {
      "method": "GET",
      "path": "/api/tasks"
    },
    {
      "method": "GET",
      "path": "/api/history"
    },
    {
      "method": "GET",
      "path": "/api/task"
    },
    {
      "method": "GET",
      "path": "/api/task-versions"
    },
    {
      "method": "GET",
      "path": "/api/topic-batch-input"
    },
    {
      "method": "GET",
      "path": "/api/credit-history"
    },
    {
      "method": "GET",
      "path": "/api/ledger"
    },
    {
      "method": "GET",
      "path": "/api/learning"
    },
    {
      "method": "GET",
      "path": "/api/learning-inbox"
    },
    {
      "method": "GET",
      "path": "/api/note-draft"
    },
    {
      "method": "GET",
      "path": "/api/screenshots"
    },
    {
      "method": "GET",
      "path": "/api/export"
    },
    {
      "method": "GET",
      "path": "/api/prompt-r1/catalog"
    },
    {
      "method": "GET",
      "path": "/api/prompt-r1/workflow"
    },
    {
      "method": "GET",
      "path": "/api/account/phone"
    },
    {
      "method": "POST",
      "path": "/api/device-recovery/credential"
    },
    {
      "method": "POST",
      "path": "/api/device-recovery/verify"
    },
    {
      "method": "POST",
      "path": "/api/device-recovery/request"
    },
    {
      "method": "POST",
      "path": "/api/device-recovery/status"
    },
    {
      "method": "POST",
      "path": "/api/device-recovery/approve"
    },
    {
      "method": "POST",
      "path": "/api/device-recovery/complete"
    },
    {
      "method": "POST",
      "path": "/api/ai-consent"
    },
    {
      "method": "POST",
      "path": "/api/account/data/delete"
    },
    {
      "method": "POST",
      "path": "/api/account/deletion"
    },
    {
      "method": "POST",
      "path": "/api/account/deletion/status"
    },
    {
      "method": "POST",
      "path": "/api/lifecycle/request-outcome"
    },
    {
      "method": "POST",
      "path": "/api/login"
    },
    {
      "method": "POST",
      "path": "/api/logout"
    },
    {
      "method": "POST",
      "path": "/api/password-recovery/complete"
    },
    {
      "method": "POST",
      "path": "/api/credentials"
    },
    {
      "method": "POST",
      "path": "/api/profile-draft"
    },
    {
      "method": "POST",
      "path": "/api/profile"
    },
    {
      "method": "POST",
      "path": "/api/tool-draft"
    },
    {
      "method": "POST",
      "path": "/api/tasks"
    },
    {
      "method": "POST",
      "path": "/api/tasks/cancel"
    },
    {
      "method": "POST",
      "path": "/api/tasks/retry"
    },
    {
      "method": "POST",
      "path": "/api/note-draft"
    },
    {
      "method": "POST",
      "path": "/api/note"
    },
    {
      "method": "POST",
      "path": "/api/action"
    },
    {
      "method": "POST",
      "path": "/api/archive"
    },
    {
      "method": "POST",
      "path": "/api/coaching-session"
    },
    {
      "method": "POST",
      "path": "/api/screenshots"
    },
    {
      "method": "POST",
      "path": "/api/prompt-r1/workflow/action"
    },
    {
      "method": "POST",
      "path": "/api/prompt-r1/profile"
    },
    {
      "method": "POST",
      "path": "/api/prompt-r1/positioning/activate"
    },
    {
      "method": "POST",
      "path": "/api/sms/challenges"
    },
    {
      "method": "POST",
      "path": "/api/account/phone/bind"
    },
    {
      "method": "POST",
      "path": "/api/account/phone/verify-old"
    },
    {
      "method": "POST",
      "path": "/api/account/phone/change"
    },
    {
      "method": "POST",
      "path": "/api/sms/password/reset"
    }
  ],
  "legacyStaffRequests": [
    {
      "method": "POST",
      "path": "/api/lifecycle/request-outcome"
    },
    {
      "method": "GET",
      "path": "/api/account/lifecycle"
    },
    {
      "method": "GET",
      "path": "/api/account/export"
    },
    {
      "method": "POST",
      "path": "/api/account/data/delete"
    },
    {
      "method": "POST",
      "path": "/api/account/deletion"
    },
    {
      "method": "POST",
      "path": "/api/account/deletion/status"
    },
    {
      "method": "GET",
      "path": "/api/ai-consent"
    },
    {
      "method": "POST",
      "path": "/api/ai-consent"
    },
    {
      "method": "GET",
      "path": "/api/status"
    },
    {
      "method": "GET",
      "path": "/api/me"
    },
    {
      "method": "POST",
      "path": "/api/logout"
    }
  ],
  "deniedMessage": "此操作不在当前 iPhone 客户端的使用范围内。",
  "unsupportedRoleMessage": "此 iPhone 客户端暂不支持当前账号身份。"
}
)json";

}  // namespace corvala::backend

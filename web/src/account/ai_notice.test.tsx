import { render, screen } from "@testing-library/react";
import { AiDataDisclosure } from "./AiDataDisclosure";
import { registration_ai_notice } from "./ai_notice";

const notice = {
  version: "2025-01",
  providerId: "volcengine-ark",
  providerName: "火山方舟",
  purposes: ["生成内容"],
  dataCategories: ["填写内容"],
  serviceUse: { advertising: false, training: false },
  providerRetention: { status: "verified", description: "处理后不保留。" },
};
const status = (fields: Record<string, unknown>) => ({
  smsRegistrationAiConsentVersion: 1,
  aiNotice: { ...notice, ...fields },
});

describe("the AI notice of a /status reply", () => {
  it("leaves out optional texts of another type, so the disclosure still shows", () => {
    const read = registration_ai_notice(
      status({ processingMethod: { kind: "batch" }, providerContact: 5, providerPrivacyUrl: ["https://x"] }),
    );
    expect(read).not.toBeNull();
    render(<AiDataDisclosure notice={read!} />);
    expect(screen.getByText("火山方舟")).toBeInTheDocument();
    expect(screen.queryByText("处理方式")).toBeNull();
  });

  it("keeps optional texts that are texts", () => {
    render(<AiDataDisclosure notice={registration_ai_notice(status({ processingMethod: "实时处理" }))!} />);
    expect(screen.getByText("实时处理")).toBeInTheDocument();
  });
});

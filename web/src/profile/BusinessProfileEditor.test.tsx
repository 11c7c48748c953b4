import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { RequestError } from "../native/request_error";
import { BusinessProfileEditor } from "./BusinessProfileEditor";
import { press_choice, profile_save_body } from "./profile_editor";

const snapshot = {
  profileId: "p",
  version: 3,
  ready: false,
  profile: { industry: "餐饮美食", targetAudience: "上班族", primaryServices: "火锅" },
  platforms: ["douyin"],
};

describe("profile editor rules", () => {
  it.each([
    ["primaryServices", "火锅；双人套餐", "火锅", "双人套餐"],
    ["primaryServices", "火锅", "不涉及经营项目", "不涉及经营项目"],
    ["targetAudience", "", "学生", "学生"],
    ["industry", "餐饮美食", "美容美发", "美容美发"],
  ] as const)("pressing on %s %s with %s gives %s", (key, value, choice, next) =>
    expect(press_choice(key, value, choice)).toBe(next),
  );

  it("sends blank facts as empty and leaves them unconfirmed", () => {
    const body = profile_save_body(3, "r", { industry: " 餐饮 ", city: "  " }, ["douyin"], " 路 ");
    expect(body.profile.city).toBe("");
    expect(body.profile.industry).toBe("餐饮");
    expect(body.confirmedProfileFields).toEqual(["industry"]);
    expect(body.publicAddress).toBe("路");
  });
});

describe("BusinessProfileEditor", () => {
  const setup = (request = vi.fn(), onReload = vi.fn()) => {
    const onSaved = vi.fn().mockResolvedValue(undefined);
    render(
      <BusinessProfileEditor
        snapshot={snapshot}
        nickname="店"
        request={request}
        onSaved={onSaved}
        onReload={onReload}
        firstUse
      />,
    );
    return {
      onSaved,
      submit: () => fireEvent.submit(screen.getByRole("button", { name: "保存并进入工作台" }).closest("form")!),
    };
  };

  it("asks for the platforms and for the confirmation before sending", () => {
    const request = vi.fn();
    const { submit } = setup(request);
    fireEvent.click(screen.getByRole("checkbox", { name: "抖音" }));
    submit();
    expect(screen.getByRole("alert")).toHaveTextContent("请先填写：使用平台");
    fireEvent.click(screen.getByRole("checkbox", { name: "抖音" }));
    submit();
    expect(screen.getByRole("alert")).toHaveTextContent("请先核对并确认填写的资料。");
    expect(request).not.toHaveBeenCalled();
  });

  it("blocks itself after an unknown outcome until a check reads the same version", async () => {
    const unknown = new RequestError("暂未收到提交结果", { retryable: false, outcomeUnknown: true });
    const request = vi.fn().mockRejectedValue(unknown);
    const onReload = vi.fn().mockResolvedValue(snapshot);
    const { submit } = setup(request, onReload);
    fireEvent.click(screen.getByRole("checkbox", { name: "我已核对本页填写的经营资料真实、准确" }));
    submit();
    await screen.findByText("保存结果尚未确认，请先读取服务端状态，避免重复提交。");
    expect(request).toHaveBeenCalledWith("/business-profile", expect.objectContaining({ expectedVersion: 3 }));
    expect(screen.getByRole("textbox", { name: /^昵称 \*/ })).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "核对保存结果" }));
    await screen.findByText("尚未查到本次资料更新。请核对填写内容后重试。");
    expect(screen.getByRole("textbox", { name: /^昵称 \*/ })).toBeEnabled();
    const [[, first]] = request.mock.calls;
    // Neither the failure nor the check took the tick away: the unchanged form goes again as it was.
    expect(screen.getByRole("checkbox", { name: "我已核对本页填写的经营资料真实、准确" })).toBeChecked();
    submit();
    await screen.findByText("保存结果尚未确认，请先读取服务端状态，避免重复提交。");
    expect(request).toHaveBeenCalledTimes(2);
    expect(request.mock.calls[1][1].requestId).toBe(first.requestId);
  });
});

import { render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { LabeledField } from "../ui/LabeledField";
import { PasswordField } from "../ui/PasswordField";
import { PasswordRuleField } from "./PasswordRuleField";

describe("password fields inside a labelled field", () => {
  it.each<[string, ReactNode]>([
    ["the password field", <PasswordField key="plain" name="password" />],
    ["the password field under the rule", <PasswordRuleField key="rule" Input={PasswordField} name="password" />],
  ])("%s takes the field's label as its name", (_, field) => {
    const { container } = render(<LabeledField label="登录密码">{field}</LabeledField>);
    expect(container.querySelector("input")).toHaveAccessibleName("登录密码");
    expect(screen.getByRole("button", { name: "显示登录密码" })).toBeInTheDocument();
  });
});

// The built page in Chromium against the fake service: the staff home of each role, and the
// business desk with code issuing, points booking, agent stock allocation and membership opening,
// each meeting a lost reply that is re-checked under the same reference and recorded once.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { assert_accessible, built_page_suite, DESKTOP, path_of, PHONE, sign_in, style_of } from "./support.js";

const COST_BASED = "actual-model-cost-v1";

describe("staff home and the business desk against the fake service", () => {
  const suite = built_page_suite();
  const { sent } = suite;

  // The demo account takes the role and billing model; the desk's people are seeded by the service.
  async function as_staff(role, billingBasis = "points") {
    await suite.set_account({ role, name: "周经理", me: { billingBasis } });
  }

  async function signed_in_at(path, viewport = DESKTOP) {
    const page = await suite.open("/login", { viewport });
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    if (path !== "/home") {
      await page.goto(suite.service.origin + path);
      await page.locator(".app-shell").waitFor();
    }
    return page;
  }

  async function open_desk(viewport = DESKTOP) {
    const page = await signed_in_at("/management", viewport);
    await page.getByRole("heading", { name: "客户与工作人员" }).waitFor();
    return page;
  }

  const desk_state = () => suite.service.state.staff;
  const account_named = (name) => [...suite.service.state.accounts.values()].find((account) => account.name === name);

  it("the home of each staff role states its boundary and leads to its work area", async () => {
    const roles = [
      ["technical", "points", "管理工具启用与积分设置。提示词正文仅向单独授权的维护账号开放。", "/management"],
      ["operations", COST_BASED, "处理会员人工办理、报名和售后，不开放原始提示词或客户私有文案。", "/management"],
      ["agent", COST_BASED, "只查看自己管理的客户状态，不查看私有文案，不办理会员额度。", "/management"],
      ["agent", "points", "只查看自己管理的客户状态和名下激活码，不查看私有文案，不直接改积分。", "/management"],
      ["teacher", "points", "只处理分配范围内的教学资料，不修改商业套餐或普通积分。", "/learning"],
      ["assistant", COST_BASED, "只处理分配范围内的教学资料，不修改商业套餐或普通积分。", "/learning"],
    ];
    for (const [role, billing, boundary, work_path] of roles) {
      suite.service.reset();
      await as_staff(role, billing);
      const page = await signed_in_at("/home");
      await page.getByRole("heading", { name: "周经理，你好" }).waitFor();
      const panel = page.locator(".panel", { has: page.getByRole("heading", { name: "当前身份的工作边界" }) });
      assert.equal(await panel.locator("p").innerText(), boundary, `${role} (${billing})`);
      if (role === "technical") {
        const hero = page.locator(".management-hero");
        assert.equal(await style_of(hero, "background-color"), "rgb(237, 242, 228)");
        assert.equal(await style_of(hero, "grid-template-columns").then((value) => value.split(" ").at(-1)), "160px");
        await assert_accessible(page, "the technical staff home");
      }
      await page.getByRole("button", { name: /^进入工作区/ }).click();
      await page.waitForFunction((wanted) => location.pathname === wanted, work_path);
      assert.equal(path_of(page), work_path);
      await suite.opened.context.close();
      assert.deepEqual(suite.opened.errors, [], `${role}: no script errors`);
      suite.opened = undefined;
    }
  });

  it("a code issue whose reply was lost is re-checked under its reference and recorded once", async () => {
    await as_staff("technical");
    const page = await open_desk();
    const panel = page.locator(".panel", { has: page.getByRole("heading", { name: "总部直发激活码" }) });
    await panel.getByRole("spinbutton", { name: "生成数量" }).fill("2");
    await panel.getByRole("textbox", { name: "发码业务单号" }).fill("FA-2024-001");

    suite.service.script({ method: "POST", path: "/api/codes", drop: "after" });
    await panel.getByRole("button", { name: "生成测试码" }).click();
    await page.getByText("暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。").waitFor();
    assert.equal(desk_state().codes.length, 2, "the service issued the batch; only the reply was lost");
    assert.equal(await panel.getByRole("textbox", { name: "发码业务单号" }).isDisabled(), true, "the form is locked");

    await panel.getByRole("button", { name: "按原请求核对" }).click();
    await page.getByText("本批激活码 · 请复制保管").waitFor();
    const shown = await panel.locator(".codes-reveal code").allInnerTexts();
    assert.deepEqual(
      shown,
      desk_state().codes.map((code) => code.code),
      "the first batch is shown, not a new one",
    );
    assert.equal(desk_state().codes.length, 2, "recorded once");
    const posts = sent("POST", "/api/codes");
    assert.equal(posts.length, 2);
    assert.deepEqual(posts[1].body, posts[0].body, "the identical body was sent again");
    assert.deepEqual(posts[0].body, {
      tier: "trial",
      duration: 30,
      unit: "days",
      points: 30,
      count: 2,
      reference: "FA-2024-001",
    });
    // The desk's code records now list the batch by its last characters.
    await page.getByRole("cell", { name: "•••• " + desk_state().codes[0].hint }).waitFor();
    await assert_accessible(page, "the code issue");
  });

  it("a points booking whose reply was lost is re-checked and booked once", async () => {
    await as_staff("operations");
    const page = await open_desk();
    const panel = page.locator(".panel", { has: page.getByRole("heading", { name: "购买积分入账" }) });
    await panel.getByRole("button", { name: "会员" }).click();
    await panel.getByRole("button", { name: "王小店" }).click();
    await panel.getByRole("spinbutton", { name: "购买积分" }).fill("200");
    await panel.getByRole("textbox", { name: "收款凭据 / 业务单号" }).fill("测试收款-001");

    suite.service.script({ method: "POST", path: "/api/purchase", drop: "after" });
    await panel.getByRole("button", { name: "确认入账" }).click();
    await page.getByText("暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。").waitFor();
    await panel.getByRole("button", { name: "按原请求核对" }).click();
    await page.getByText("购买积分已入账").waitFor();

    assert.equal(account_named("王小店").me.balance.purchased, 200, "booked once");
    const posts = sent("POST", "/api/purchase");
    assert.equal(posts.length, 2);
    assert.deepEqual(posts[1].body, posts[0].body);
    assert.deepEqual(posts[0].body, { accountId: account_named("王小店").id, points: 200, reference: "测试收款-001" });
    // The place is free again for the next booking.
    await panel.getByRole("button", { name: "确认入账" }).waitFor();
  });

  it("an agent stock allocation whose reply was lost is looked up by its batch reference and sent once more under it", async () => {
    await as_staff("technical");
    const page = await open_desk();
    const stock = page.locator(".agent-stock");
    await stock.getByText("登记采购 / 分配体验码").click();
    await stock.getByRole("button", { name: "分配给哪位代理" }).click();
    await stock.getByRole("button", { name: "赵代理" }).click();
    await stock.getByRole("spinbutton", { name: "本批数量（张）" }).fill("3");
    await stock.getByRole("spinbutton", { name: "每张码包含的套餐积分" }).fill("100");
    await stock.getByRole("textbox", { name: "本批已核实采购总金额（元）" }).fill("12.345");
    await stock.getByRole("button", { name: "核对本次分配" }).click();
    assert.equal(
      await stock.locator(".stock-review").count(),
      0,
      "an amount with three decimals fails the field's pattern",
    );
    await stock.getByRole("textbox", { name: "本批已核实采购总金额（元）" }).fill("12.3");
    await stock.getByRole("textbox", { name: "本批采购凭据号" }).fill("CG-778");
    const reference = await stock.getByRole("textbox", { name: "本次批次单号（用于查询和重试）" }).inputValue();
    await stock.getByRole("button", { name: "核对本次分配" }).click();
    await stock.getByText("确认分配给 赵代理").waitFor();

    suite.service.script({ method: "POST", path: "/api/agent-stock/allocate", drop: "after" });
    await stock.getByRole("button", { name: "确认分配到代理库存" }).click();
    await stock
      .getByRole("alert")
      .getByText("暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。")
      .waitFor();

    // The form survives a reload with its reference; the review is closed until asked again.
    await page.reload();
    await page.getByRole("heading", { name: "客户与工作人员" }).waitFor();
    await stock.getByText("登记采购 / 分配体验码").click();
    assert.equal(await stock.getByRole("textbox", { name: "本次批次单号（用于查询和重试）" }).inputValue(), reference);
    await stock.getByRole("button", { name: "核对本次分配" }).click();
    await stock.getByRole("button", { name: "查询原批次是否成功" }).click();
    await stock.getByRole("heading", { name: "批次 " + reference }).waitFor();
    assert.equal(await stock.locator(".stock-code-list li").count(), 3);

    // A resend under the same reference finds the same batch: recorded once.
    await stock.getByRole("button", { name: "确认分配到代理库存" }).click();
    await stock.getByText("本批已分配到代理库存，可领取未兑换码。").waitFor();
    assert.equal(desk_state().batches.size, 1);
    assert.equal(desk_state().codes.filter((code) => code.batch === reference).length, 3);
    const posts = sent("POST", "/api/agent-stock/allocate");
    assert.equal(posts.length, 2);
    assert.deepEqual(posts[1].body, posts[0].body);
    assert.equal(posts[0].body.amount, "12.3", "the amount is sent as typed");
    assert.notEqual(
      await stock.getByRole("textbox", { name: "本次批次单号（用于查询和重试）" }).inputValue(),
      reference,
      "a new allocation starts under a new reference",
    );
    await stock.getByRole("cell", { name: reference }).waitFor();

    await page.screenshot({ path: "/tmp/staff-desk-technical-1180.png", fullPage: true });
    const actions = stock.locator(".stock-actions").last();
    assert.equal(await style_of(actions, "display"), "flex");
    assert.equal(await style_of(stock.locator(".stock-counts"), "font-weight"), "700");
    await assert_accessible(page, "the stock allocation");
  });

  it("a membership opening whose reply was lost is re-checked by its reference and recorded once", async () => {
    await as_staff("technical", COST_BASED);
    const page = await open_desk();
    const panel = page.locator(".panel", { has: page.getByRole("heading", { name: "会员人工办理" }) });
    await panel.getByText("基础会员 ¥99／30 天；加量包 ¥30／份。").waitFor();
    await panel.getByLabel("选择客户").selectOption({ label: `王小店（${account_named("王小店").id}）` });
    await panel.getByText("会员月额度").waitFor();
    await panel.getByText("基础会员 ¥99／30 天；加量包 ¥29.50／份。", { exact: false }).waitFor();
    await panel.getByLabel("办理项目").selectOption("addon");
    await panel.getByLabel("收款凭据／业务单号").fill("SK-0093");
    await panel.getByLabel("办理备注").fill("微信收款已核对");
    await panel.getByRole("button", { name: "下一步：核对人工办理" }).click();
    await panel.getByRole("heading", { name: "核对本次办理" }).waitFor();
    await panel.getByLabel("我已核对这位客户的人工实收和业务单号，确认办理").check();

    suite.service.script({ method: "POST", path: "/api/membership/open", drop: "after" });
    await panel.getByRole("button", { name: "确认办理并生效" }).click();
    await panel.getByText("尚未收到办理结果。请保留原业务单号，先核对记录；如需重试，只能按原单号重试。").waitFor();

    // After a reload the review comes back uncertain, with the retry and the re-check only.
    await page.reload();
    await page.getByRole("heading", { name: "核对原办理" }).waitFor();
    await panel.getByText("发现一笔结果尚未确认的办理，请先核对原业务单号。").waitFor();
    assert.equal(await panel.getByLabel("选择客户").isDisabled(), true);
    await panel.getByRole("button", { name: "仅核对原单是否已办理" }).click();
    await panel.getByRole("heading", { name: "办理记录已确认" }).waitFor();
    await panel.getByText("王小店 · 加量包 · ¥29.50。业务单号：SK-0093").waitFor();

    assert.equal(account_named("王小店").membership.operations.length, 1, "recorded once");
    assert.equal(sent("POST", "/api/membership/open").length, 1, "nothing was sent twice");
    const pending = await page.evaluate(() =>
      Object.keys(localStorage).filter((key) => key.startsWith("selvane-cost-membership-pending:")),
    );
    assert.deepEqual(pending, []);
    await assert_accessible(page, "the membership opening");
  });

  it("an agent sees only its customers, its own code stock and the code records", async () => {
    await as_staff("agent");
    for (const viewport of [DESKTOP, PHONE]) {
      const page = await open_desk(viewport);
      await page.getByRole("heading", { name: "我的客户与激活码" }).waitFor();
      await page.getByRole("heading", { name: "我的激活码库存" }).waitFor();
      await page.getByRole("heading", { name: "全部激活码兑换记录（含历史）" }).waitFor();
      for (const hidden of ["总部直发激活码", "购买积分入账", "总部办理会员升级", "协助找回登录密码"]) {
        assert.equal(await page.getByText(hidden).count(), 0, hidden);
      }
      assert.equal(await page.getByText("登记采购 / 分配体验码").count(), 0);
      assert.equal(await page.getByRole("button", { name: "查看哪位代理的库存" }).count(), 0);
      assert.equal(await page.getByRole("button", { name: "停止合作" }).count(), 0);
      const rows = await page
        .locator(".panel", { has: page.getByRole("heading", { name: "客户与工作人员" }) })
        .locator("tbody tr")
        .allInnerTexts();
      assert.equal(rows.length, 1, "only the agent's own customer");
      assert.match(rows[0], /王小店/);
      const size = viewport === DESKTOP ? 1180 : 375;
      await page.screenshot({ path: `/tmp/staff-desk-agent-${size}.png`, fullPage: true });
      await assert_accessible(page, "the agent desk");
      await suite.opened.context.close();
      suite.opened = undefined;
    }

    suite.service.reset();
    await as_staff("agent", COST_BASED);
    const page = await open_desk();
    await page.getByRole("heading", { name: "我的客户", exact: true }).waitFor();
    assert.equal(await page.getByRole("heading", { name: "我的激活码库存" }).count(), 0);
    assert.equal(await page.getByRole("heading", { name: "全部激活码兑换记录（含历史）" }).count(), 0);
    assert.deepEqual(await page.locator("thead th").allInnerTexts(), ["姓名", "身份", "状态", "操作"]);
  });

  it("the technical desk at both sizes has the look of the management screens", async () => {
    await as_staff("technical");
    for (const viewport of [DESKTOP, PHONE]) {
      const page = await open_desk(viewport);
      await page.getByRole("heading", { name: "代理采购与库存" }).waitFor();
      await page.getByRole("button", { name: "查看哪位代理的库存" }).click();
      await page.getByRole("button", { name: "赵代理" }).click();
      await page.getByText(/^体验码累计配额 20 张/).waitFor();
      // A batch of the agent, made by the service as an allocation would, to show the stock table.
      const records = desk_state();
      if (records.batches.size === 0) {
        const agent = account_named("赵代理");
        records.batches.set("ALLOC-LOOK", {
          reference: "ALLOC-LOOK",
          agentId: agent.id,
          kind: "trial",
          amount_cents: null,
          payment_reference: null,
          quantity: 1,
          created: Date.now(),
        });
        records.codes.push({
          id: "c-look",
          code: "SV-LOOK0001",
          hint: "0001",
          tier: "trial",
          duration: 30,
          unit: "days",
          points: 30,
          batch: "ALLOC-LOOK",
          agentId: agent.id,
          redeemed_by: null,
          redeemed_at: null,
        });
      }
      await page.getByRole("button", { name: "刷新库存" }).click();
      await page.getByRole("cell", { name: "ALLOC-LOOK" }).waitFor();
      const grid = page.locator(".management-grid");
      const columns = (await style_of(grid, "grid-template-columns")).split(" ").length;
      assert.equal(columns, viewport === DESKTOP ? 2 : 1, "two columns on the desktop, one at 1100 px and below");
      assert.equal(await style_of(page.locator(".stock-quota"), "background-color"), "rgb(243, 246, 237)");
      const stacked = viewport === PHONE;
      assert.equal(await style_of(page.locator(".agent-stock thead"), "position"), stacked ? "absolute" : "static");
      assert.equal(await style_of(page.locator(".agent-stock tbody tr"), "display"), stacked ? "grid" : "table-row");
      if (stacked) {
        const label = await style_of(page.locator('.agent-stock td[data-label="分配类型"]'), "content", "::before");
        assert.equal(label, '"分配类型"');
      }
      const size = viewport === DESKTOP ? 1180 : 375;
      await page.screenshot({ path: `/tmp/staff-desk-technical-${size}-desk.png`, fullPage: true });
      await suite.opened.context.close();
      suite.opened = undefined;
    }
  });
});

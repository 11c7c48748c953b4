/** The folded SMS privacy notice of the registration, reset and phone panels. */
export function SmsPrivacyNotice() {
  return (
    <section className="sms-privacy">
      <details>
        <summary>短信隐私说明</summary>
        <p>
          手机号用于识别账号，仅在注册、旧账号一次性绑定、找回密码和更换手机号时通过短信验证；日常登录使用手机号和密码，不提供短信验证码登录。手机号不用于营销，也不会因此增加会员权益或
          AI 额度。
        </p>
        <p>验证码通过腾讯云短信发送，仅在申请验证码时传递接收号码、验证码以及本次用途所需的信息。</p>
        <p>服务端加密保存已绑定的手机号，以带密钥的摘要核对唯一性和验证码；界面和导出资料中只显示打码后的号码。</p>
        <p>
          验证码五分钟后失效；发送和重试记录最多保存一天。更换手机号会解除原号码绑定，注销账号会删除绑定和验证记录。
        </p>
        <p>恢复加密备份时，不会找回已删除或已更换的手机号绑定。</p>
        <p>找回密码会结束所有登录状态，更换手机号会结束其他设备的登录状态；账号、资料、成果和有效会员权益都会保留。</p>
      </details>
    </section>
  );
}

import type { AiNotice } from "../shell";
import { safe_https_url } from "./ai_notice";

/** What the outside AI service receives and keeps, as the notice states it. */
export function AiDataDisclosure({ notice }: { notice: AiNotice }) {
  const privacy = safe_https_url(notice.providerPrivacyUrl);
  const terms = safe_https_url(notice.providerTermsUrl);
  return (
    <div className="ai-data-disclosure">
      <dl>
        <dt>处理用途</dt>
        <dd>
          <ul>
            {notice.purposes.map((purpose, index) => (
              <li key={index}>{purpose}</li>
            ))}
          </ul>
        </dd>
        <dt>使用的资料</dt>
        <dd>
          <ul>
            {notice.dataCategories.map((category, index) => (
              <li key={index}>{category}</li>
            ))}
          </ul>
        </dd>
        {notice.processingMethod ? (
          <>
            <dt>处理方式</dt>
            <dd>{notice.processingMethod}</dd>
          </>
        ) : null}
        <dt>第三方服务方</dt>
        <dd>
          {notice.providerName}
          {notice.providerContact ? `（${notice.providerContact}）` : null}
        </dd>
      </dl>
      <p>
        Selvane仅发送当前任务需要的资料，不将这些资料用于广告或训练。请勿提交与任务无关的证件号码、客户隐私或未经授权的他人资料。
      </p>
      <h3>服务方的数据留存与使用</h3>
      <p>{notice.providerRetention.description}</p>
      <p>
        可以在“我的 → 账号与安全 → AI 使用设置”查看或撤回同意。撤回后停止新的 AI
        请求，已有成果仍可查看、复制和导出。更换设备不会重复要求确认同一版本的说明。
      </p>
      {privacy || terms ? (
        <div className="ai-data-source-links">
          {privacy ? (
            <a href={privacy} target="_blank" rel="noopener noreferrer">
              服务方隐私政策
            </a>
          ) : null}
          {terms ? (
            <a href={terms} target="_blank" rel="noopener noreferrer">
              服务方处理条款
            </a>
          ) : null}
        </div>
      ) : null}
      <p>说明版本：{notice.version}</p>
    </div>
  );
}

import { useEffect, useState } from "react";
import { BRAND, BrandBlock } from "../shell";
import { is_native_host } from "../native/bridge";
import { UpdatePanel } from "./UpdatePanel";
import { read_app_version } from "./update_commands";

/** Brand, installed version, support line and the update panel, folded unless `expanded`. */
export function AboutPanel({ expanded = false }: { expanded?: boolean }) {
  const [version, set_version] = useState<string | undefined>(undefined);

  useEffect(() => {
    let current = true;
    void read_app_version().then((answer) => {
      if (current) set_version(answer);
    });
    return () => {
      current = false;
    };
  }, []);

  const version_line = version ? `版本 ${version}` : is_native_host() ? "安装版本暂未读取" : "网页版";
  // One box around the brand, the lines and the update panel, as the about box's look expects.
  const content = (
    <div>
      <BrandBlock />
      <p>{`${version_line} · ${BRAND.channel}`}</p>
      <p>{BRAND.support}</p>
      <p>正式课程暂未发布，普通工具按账号已有权限使用。</p>
      <UpdatePanel />
    </div>
  );

  return expanded ? (
    <section className="about-brand about-brand-expanded">{content}</section>
  ) : (
    <details className="about-brand">
      <summary>关于Selvane</summary>
      {content}
    </details>
  );
}

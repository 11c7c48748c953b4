const TEXT_FALLBACK = "安装版连接未完成，请联系支持人员。";

function startup_message(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return TEXT_FALLBACK;
}

export function StartupErrorScreen({ error }: { error: unknown }) {
  return (
    <main className="startup">
      <section className="panel narrow" role="alert">
        <h1>暂时无法启动Selvane</h1>
        <p>{startup_message(error)}</p>
        <button type="button" className="text-button" onClick={() => window.location.reload()}>
          重试启动
        </button>
      </section>
    </main>
  );
}

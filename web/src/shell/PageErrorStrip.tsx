import { useSetPageError, useShellOperations, useShellState } from "./store";

const VIEW_LOAD_FAILURE_PREFIX = "页面加载失败：";

/** The page error strip; a view-loading failure also offers to load the view again. */
export function PageErrorStrip() {
  const pageError = useShellState((state) => state.pageError);
  const setPageError = useSetPageError();
  const { load_view_data } = useShellOperations();
  if (!pageError) return null;
  return (
    <div className="error" role="alert">
      <span>{pageError}</span>
      <div className="error-actions">
        {pageError.startsWith(VIEW_LOAD_FAILURE_PREFIX) ? (
          <button
            type="button"
            className="text-button"
            onClick={() => {
              setPageError("");
              void load_view_data();
            }}
          >
            重新加载
          </button>
        ) : null}
        <button type="button" className="text-button" onClick={() => setPageError("")}>
          关闭
        </button>
      </div>
    </div>
  );
}

import { useShellOperations } from "../shell";
import { ToolDirectory } from "./ToolDirectory";
import { TOOL_STATE } from "./tool_session";
import { useMemberTools } from "./use_member_tools";
import { useToolState } from "./use_tool_state";

/** The directory as a member uses it: the shared query, and a tool opens through the shell. */
export function MemberDirectory() {
  const { tools, pointsWord } = useMemberTools();
  const { continue_with_tool } = useShellOperations();
  const [query, setQuery] = useToolState(TOOL_STATE.query);
  return (
    <ToolDirectory
      tools={tools}
      pointsWord={pointsWord}
      query={query}
      onQuery={setQuery}
      onOpen={(tool) => void continue_with_tool(tool)}
    />
  );
}

/** The tools view: the directory alone. */
export default function DirectoryView() {
  return <MemberDirectory />;
}

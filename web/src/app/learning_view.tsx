// The learning page with the teacher's lesson preparation. Teaching builds on learning, so the two
// are joined here and learning never imports teaching.
import LearningPage from "../learning/LearningView";
import { LessonPreparation } from "../teaching/LessonPreparation";

export default function LearningView() {
  return <LearningPage LessonPreparation={LessonPreparation} />;
}
